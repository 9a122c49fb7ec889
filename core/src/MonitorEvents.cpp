/*
 * Maps each monitor event to its severity, a short outcome label and its Portuguese message text,
 * and the platform event logs build their entries from these. The messages are Windows-1252 bytes,
 * which the journal log converts to UTF-8 before sending. Which of event.text, event.branch and
 * event.failedTests fills a message depends on the id.
 */
#include "mz/MonitorEvents.h"

#include <fmt/format.h>

namespace mz {

// Started and Ended fall through to Information, as does any value outside the listed enumerators.
EventLevel LevelOf(EventId id) noexcept {
    switch (id) {
    case EventId::NoReply:
    case EventId::BadReply:
    case EventId::TestError:
    case EventId::StartUpFailed:
        return EventLevel::Error;
    case EventId::MetricsFailed:
        return EventLevel::Warning;
    case EventId::Recovered:
        return EventLevel::Notice;
    case EventId::Started:
    case EventId::Ended:
        break;
    }
    return EventLevel::Information;
}

// Only the three failed-test events carry a label. Every other id, Recovered included, gives an
// empty string, which the journal still receives as its outcome field.
const char* OutcomeOf(EventId id) noexcept {
    switch (id) {
    case EventId::NoReply:
        return "no_reply";
    case EventId::BadReply:
        return "bad_reply";
    case EventId::TestError:
        return "error";
    default:
        return "";
    }
}

// The same wording as the Portuguese messages of app/win32/MonitorZelnorEvents.mc.
std::string EventText(const MonitorEvent& event) {
    // Non-ASCII letters are written as Windows-1252 byte escapes, so the result is Windows-1252
    // text, not UTF-8.
    switch (event.id) {
    case EventId::Started:
        // For Started, event.text is the folder the monitor runs in.
        return fmt::format("Monitor Zelnor iniciado na pasta {}, filial {}.", event.text,
                           event.branch);
    case EventId::Ended:
        return "Monitor Zelnor encerrado.";
    case EventId::NoReply:
        return fmt::format("Teste de atividade da filial {}: sem resposta do Zelnor.",
                           event.branch);
    case EventId::BadReply:
        return fmt::format("Teste de atividade da filial {}: a resposta do Zelnor n\xE3o foi OK.",
                           event.branch);
    case EventId::TestError:
        return fmt::format("Teste de atividade da filial {} falhou: {}", event.branch, event.text);
    case EventId::Recovered:
        return fmt::format("Conex\xE3o com o Zelnor da filial {} restabelecida ap\xF3s {} testes "
                           "com falha.",
                           event.branch, event.failedTests);
    case EventId::MetricsFailed:
        return fmt::format("Falha ao gravar monitor_zelnor.prom: {}", event.text);
    case EventId::StartUpFailed:
        return fmt::format("Falha na inicializa\xE7\xE3o do Monitor Zelnor: {}", event.text);
    }
    // This is reached only for a value outside the enumerators, and then gives empty text.
    return {};
}

} // namespace mz
