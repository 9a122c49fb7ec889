// Settings files as Windows reads them: UTF-8 and UTF-16 files behind their byte-order mark,
// and the characters Windows takes for blanks. The same classes are compared with Windows'
// own reader in IniFileReferenceWinTest.cpp.
#include "IniFileEncodings.h"
#include "TestCases.h"
#include "TestClock.h"
#include "TestFiles.h"
#include "mz/IniFile.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

using test::PrintTo;
using test::Utf16Be;
using test::Utf16Le;
using test::Utf16LeUnit;
using test::Utf8Mark;

// One reading case: content is the file's exact bytes, section and key are asked of TIniFile, and
// title names the instance through test::ByTitle.
struct EncodedCase {
    const char* title;
    std::string content;
    std::string section;
    std::string key;
    std::string expected; // read with the default "<def>"
};

// Each parameter gets its own fixture, and so its own temporary dir.
class IniReadEncoded : public testing::TestWithParam<EncodedCase> {
protected:
    test::TempDir dir;
};

TEST_P(IniReadEncoded, ReadsWhatWindowsReads) {
    const std::string path = dir.File("sistema_tervo.ini");
    test::WriteBytes(path, GetParam().content);
    const TIniFile ini(path, platform::SystemFileSystem(), test::NoSleeper());
    EXPECT_EQ(ini.ReadString(GetParam().section, GetParam().key, "<def>"), GetParam().expected);
}

// A branch section with one key, shared by the UTF-16 cases, in Windows-1252 text with CRLF line
// ends.
const std::string Branch = "[FilialMatriz]\r\nCodLogica=5\r\n";

// The rows fix these rules: UTF-16 in either byte order is decoded only behind its mark, so
// without the mark the key is missing; an odd last byte is ignored and a mark alone reads as
// empty. Characters outside Windows-1252 and lone surrogates read as '?', while U+20AC reads as
// byte 0x80. UTF-8 is decoded only behind its mark, each malformed or cut sequence giving one '?'
// and a four-byte one giving two. Control-Z, vertical tab and form feed count as blanks, and a NUL
// ends its value while later lines still read.
INSTANTIATE_TEST_SUITE_P(
    Table, IniReadEncoded,
    testing::Values(
        EncodedCase{"Utf16LittleEndian", Utf16Le(Branch), "FilialMatriz", "CodLogica", "5"},
        EncodedCase{"Utf16BigEndian", Utf16Be(Branch), "FilialMatriz", "CodLogica", "5"},
        EncodedCase{"Utf16Latin1Letter",
                    Utf16Le("[s]\r\nk=Farm\xE1"
                            "cia\r\n"),
                    "s", "k",
                    "Farm\xE1"
                    "cia"},
        EncodedCase{"Utf16EuroSign",
                    Utf16Le("[s]\r\nk=") + Utf16LeUnit(0x20AC) + Utf16Le("\r\n").substr(2), "s",
                    "k", "\x80"},
        EncodedCase{"Utf16OutsideWindows1252",
                    Utf16Le("[s]\r\nk=a") + Utf16LeUnit(0x4E2D) + Utf16Le("b\r\n").substr(2), "s",
                    "k", "a?b"},
        EncodedCase{"Utf16LoneSurrogate",
                    Utf16Le("[s]\r\nk=a") + Utf16LeUnit(0xD800) + Utf16Le("b\r\n").substr(2), "s",
                    "k", "a?b"},
        EncodedCase{"Utf16OddLastByte", Utf16Le(Branch) + "A", "FilialMatriz", "CodLogica", "5"},
        EncodedCase{"Utf16WithoutMarkIsNotUtf16", Utf16Le(Branch).substr(2), "FilialMatriz",
                    "CodLogica", "<def>"},
        EncodedCase{"Utf16MarkOnly", "\xFF\xFE", "s", "k", "<def>"},
        EncodedCase{"Utf8Decoded",
                    std::string(Utf8Mark) + "[s]\r\nk=C:\\Farm\xC3\xA1"
                                            "cia\\\r\n",
                    "s", "k",
                    "C:\\Farm\xE1"
                    "cia\\"},
        EncodedCase{"Utf8WithoutMarkStaysBytes", "[s]\r\nk=\xC3\xA1\r\n", "s", "k", "\xC3\xA1"},
        EncodedCase{"Utf8MalformedByte", std::string(Utf8Mark) + "[s]\r\nk=a\xE1z\r\n", "s", "k",
                    "a?z"},
        EncodedCase{"Utf8CutSequence", std::string(Utf8Mark) + "[s]\r\nk=a\xE2\x82z\r\n", "s", "k",
                    "a?z"},
        EncodedCase{"Utf8BeyondTheBasicPlane",
                    std::string(Utf8Mark) + "[s]\r\nk=a\xF0\x9F\x98\x80z\r\n", "s", "k", "a??z"},
        EncodedCase{"ControlZAfterTheLastValue", "[FilialMatriz]\r\nCodLogica=5\x1A",
                    "FilialMatriz", "CodLogica", "5"},
        EncodedCase{"VerticalTabAndFormFeedAreBlanks", "[s]\r\n\vk\f=\f x\v\r\n", "s", "k", "x"},
        EncodedCase{"BlanksAroundTheSection", "\x1A[s]\f\r\nk=1\r\n", "s", "k", "1"},
        EncodedCase{"NulEndsTheValue", std::string("[s]\r\nk=a\0b\r\nj=2\r\n", 17), "s", "k", "a"},
        EncodedCase{"LinesAfterANulStillRead", std::string("[s]\r\nk=a\0b\r\nj=2\r\n", 17), "s",
                    "j", "2"}),
    test::ByTitle);

// Control-Z right after the digit, with no line end, must not spoil the number: ReadInteger gives
// 5, not the default 2.
TEST(IniReadEncoded, IntegerAfterControlZ) {
    const test::TempDir dir;
    const std::string path =
        dir.WriteFile("sistema_tervo.ini", "[FilialMatriz]\r\nCodLogica=5\x1A");
    EXPECT_EQ(TIniFile(path, platform::SystemFileSystem(), test::NoSleeper())
                  .ReadInteger("FilialMatriz", "CodLogica", 2),
              5);
}

// One rewrite case: before is the file's bytes, and after is the exact bytes expected once
// intervalo in MONITOR is written.
struct RewriteCase {
    const char* title;
    std::string before;
    std::string after; // intervalo written as 10
};

class IniWriteEncoded : public testing::TestWithParam<RewriteCase> {
protected:
    test::TempDir dir;
};

// The whole file is compared byte for byte, so any change outside the written value, to the mark,
// the byte order, the line ends or the malformed bytes, fails the case; the read back through the
// same TIniFile must then see 10.
TEST_P(IniWriteEncoded, KeepsTheEncodingAndEveryOtherCharacter) {
    const std::string path = dir.WriteFile("monitor_zelnor.ini", GetParam().before);
    const TIniFile ini(path, platform::SystemFileSystem(), test::NoSleeper());
    ini.WriteString("MONITOR", "intervalo", "10");
    EXPECT_EQ(test::ReadBytes(path), GetParam().after);
    EXPECT_EQ(ini.ReadInteger("MONITOR", "intervalo", 0), 10);
}

const std::string Chinese = Utf16LeUnit(0x4E2D);
// Utf16Le puts the little-endian mark first; substr(2) drops it, so this piece, like the others
// cut the same way, can follow text that already has its mark.
const std::string Crlf = Utf16Le("\r\n").substr(2);
// Built with a length of 2 because the second byte is NUL, where the one-argument constructor
// would stop.
const std::string BigEndianHighSurrogate("\xD8\x00", 2);

// The rows show the value replaced in place in either UTF-16 byte order and in marked UTF-8, a
// missing section appended in the file's own encoding, and malformed tails such as an odd last
// byte or lone surrogates kept byte for byte, the odd byte staying last even behind an appended
// section.
INSTANTIATE_TEST_SUITE_P(
    Table, IniWriteEncoded,
    testing::Values(
        RewriteCase{
            "Utf16LittleEndian",
            Utf16Le("; ") + Chinese + Crlf + Utf16Le("[MONITOR]\r\nintervalo=5\r\n").substr(2),
            Utf16Le("; ") + Chinese + Crlf + Utf16Le("[MONITOR]\r\nintervalo=10\r\n").substr(2)},
        RewriteCase{"Utf16BigEndianNewSection", Utf16Be("[a]\r\nx=\xE1\r\n"),
                    Utf16Be("[a]\r\nx=\xE1\r\n[MONITOR]\r\nintervalo=10\r\n")},
        // Malformed files: what is no character stays as it was, around the line written.
        RewriteCase{"Utf16OddLastByte", Utf16Le("[MONITOR]\r\nintervalo=5\r\n") + "A",
                    Utf16Le("[MONITOR]\r\nintervalo=10\r\n") + "A"},
        RewriteCase{"Utf16OddLastByteStaysLastBehindANewSection", Utf16Le("[a]\r\nx=1") + "\x0D",
                    Utf16Le("[a]\r\nx=1\r\n[MONITOR]\r\nintervalo=10\r\n") + "\x0D"},
        RewriteCase{
            "Utf16LoneSurrogates",
            Utf16Le("; a") + Utf16LeUnit(0xD800) + Utf16Le("b").substr(2) + Utf16LeUnit(0xDC01) +
                Crlf + Utf16Le("[MONITOR]\r\nintervalo=5\r\n;").substr(2) + Utf16LeUnit(0xDBFF),
            Utf16Le("; a") + Utf16LeUnit(0xD800) + Utf16Le("b").substr(2) + Utf16LeUnit(0xDC01) +
                Crlf + Utf16Le("[MONITOR]\r\nintervalo=10\r\n;").substr(2) + Utf16LeUnit(0xDBFF)},
        RewriteCase{"Utf16BigEndianLoneSurrogateAndOddByte",
                    Utf16Be("[MONITOR]\r\nintervalo=5\r\n; ") + BigEndianHighSurrogate + "\xDF",
                    Utf16Be("[MONITOR]\r\nintervalo=10\r\n; ") + BigEndianHighSurrogate + "\xDF"},
        RewriteCase{
            "Utf8WithMark",
            std::string(Utf8Mark) + "; \xE4\xB8\xAD \xC3\xA1\r\n[MONITOR]\r\nintervalo=5\r\n",
            std::string(Utf8Mark) + "; \xE4\xB8\xAD \xC3\xA1\r\n[MONITOR]\r\nintervalo=10\r\n"}),
    test::ByTitle);

TEST(IniWriteEncoded, Windows1252NamesAndValuesGoIntoAUnicodeFileAsThemselves) {
    const test::TempDir dir;
    const std::string path =
        dir.WriteFile("settings.ini", Utf16Le("[Configura\xE7\xE3o]\r\nk=1\r\n"));
    const TIniFile ini(path, platform::SystemFileSystem(), test::NoSleeper());
    // The Windows-1252 name matches the section written in UTF-16, and the value's bytes go in as
    // UTF-16 units, 0x80 becoming U+20AC; the old value 1 is replaced and the line keeps its CRLF.
    ini.WriteString("Configura\xE7\xE3o", "k", "n\xE3o \x80");
    EXPECT_EQ(test::ReadBytes(path),
              Utf16Le("[Configura\xE7\xE3o]\r\nk=n\xE3o ").append(Utf16LeUnit(0x20AC)) + Crlf);
    EXPECT_EQ(ini.ReadString("Configura\xE7\xE3o", "k", ""), "n\xE3o \x80");
}

TEST(IniValues, OneReadServesEveryValue) {
    const test::TempDir dir;
    const std::string path = dir.WriteFile("sistema_tervo.ini", "[zelnor]\r\ntempo=1000\r\n");
    const TIniFile ini(path, platform::SystemFileSystem(), test::NoSleeper());
    // Read takes one snapshot of the file: rewriting tempo to 3000 afterwards leaves values at
    // 1000, a missing key gives its default, and an empty TIniValues gives every default.
    const TIniValues values = ini.Read();
    test::WriteBytes(path, "[zelnor]\r\ntempo=3000\r\n");
    EXPECT_EQ(values.ReadInteger("zelnor", "tempo", 0), 1000);
    EXPECT_EQ(values.ReadString("zelnor", "envio", "<def>"), "<def>");
    EXPECT_EQ(TIniValues().ReadInteger("zelnor", "tempo", 2500), 2500);
}

} // namespace
} // namespace mz
