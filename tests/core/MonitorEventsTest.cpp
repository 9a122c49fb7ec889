// Each event's level, outcome and text in the program's language, as the journal shows them.
#include "mz/MonitorEvents.h"

#include "TestCases.h"
#include "mz/platform/EventLog.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace mz::test {
namespace {

// One event's expectations. In the rows, event holds the id, then the number and the detail text
// that appear in the message, then a count (the 3 in Recovered's text); level and outcome are what
// LevelOf and OutcomeOf must return for the id.
struct EventCase {
    const char* title;
    MonitorEvent event;
    EventLevel level;
    std::string outcome;
    std::string text;
};
using test::PrintTo;

class Events : public testing::TestWithParam<EventCase> {};

// Level and outcome are asked of the id alone, the text of the whole event; each journal message
// id checked here is a 32-character string.
TEST_P(Events, HaveTheirLevelOutcomeAndText) {
    const EventCase& c = GetParam();
    EXPECT_EQ(LevelOf(c.event.id), c.level);
    EXPECT_EQ(OutcomeOf(c.event.id), c.outcome);
    EXPECT_EQ(EventText(c.event), c.text);
    EXPECT_EQ(std::string(platform::JournalMessageId(c.event.id)).size(), 32U);
}

// Only the three failed-test events carry an outcome. The expected texts are Windows-1252 bytes,
// as the escaped letters show, and the detail texts appear in them as given.
INSTANTIATE_TEST_SUITE_P(
    Monitor, Events,
    testing::Values(
        EventCase{"Started",
                  {EventId::Started, 2, "C:\\Tervo\\", 0},
                  EventLevel::Information,
                  "",
                  "Monitor Zelnor iniciado na pasta C:\\Tervo\\, filial 2."},
        EventCase{"Ended",
                  {EventId::Ended, 2, "", 0},
                  EventLevel::Information,
                  "",
                  "Monitor Zelnor encerrado."},
        EventCase{"NoReply",
                  {EventId::NoReply, 26, "", 1},
                  EventLevel::Error,
                  "no_reply",
                  "Teste de atividade da filial 26: sem resposta do Zelnor."},
        EventCase{"BadReply",
                  {EventId::BadReply, 26, "", 1},
                  EventLevel::Error,
                  "bad_reply",
                  "Teste de atividade da filial 26: a resposta do Zelnor n\xE3o foi OK."},
        EventCase{"TestError",
                  {EventId::TestError, 0, "Filial n\xE3o identificada.", 1},
                  EventLevel::Error,
                  "error",
                  "Teste de atividade da filial 0 falhou: Filial n\xE3o identificada."},
        EventCase{"Recovered",
                  {EventId::Recovered, 26, "", 3},
                  EventLevel::Notice,
                  "",
                  "Conex\xE3o com o Zelnor da filial 26 restabelecida ap\xF3s 3 testes com falha."},
        EventCase{"MetricsFailed",
                  {EventId::MetricsFailed, 2, "Cannot create file \"x\". Access denied", 0},
                  EventLevel::Warning,
                  "",
                  "Falha ao gravar monitor_zelnor.prom: Cannot create file \"x\". Access denied"},
        EventCase{
            "StartUpFailed",
            {EventId::StartUpFailed, 2, "Unable to write to C:\\Tervo\\monitor_zelnor.ini.", 0},
            EventLevel::Error,
            "",
            "Falha na inicializa\xE7\xE3o do Monitor Zelnor: Unable to write to "
            "C:\\Tervo\\monitor_zelnor.ini."}),
    ByTitle);

// The loop lists every EventId the table covers; eight distinct strings in the set mean no two of
// them share a journal message id, so a new EventId must be added here and the count raised.
TEST(Events, EachHasAJournalIdOfItsOwn) {
    std::set<std::string> ids;
    for (const EventId id :
         {EventId::Started, EventId::Ended, EventId::NoReply, EventId::BadReply, EventId::TestError,
          EventId::Recovered, EventId::MetricsFailed, EventId::StartUpFailed}) {
        ids.insert(platform::JournalMessageId(id));
    }
    EXPECT_EQ(ids.size(), 8U);
}

} // namespace
} // namespace mz::test
