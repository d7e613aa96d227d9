// Reading interchange text: the record splitter, the comma-text splitter,
// the code maps, number conversions and the character set.

#include "interchange/importfile.h"
#include "interchange/splitter.h"
#include "interchange/values.h"

#include <QBuffer>
#include <QtTest>

using namespace qm;

using OptionalText = std::optional<QString>;

// Qt Test cases for reading interchange text. Each `_data` slot fills a table, and QtTest runs the
// slot of the same name once per row with that row's values.
class TestInterchangeReading : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is pinned to English (United Kingdom) so that `ReadDecimal` takes '.' as
    // its decimal point; `cleanup` restores it after every test because `decimalCommaLocale`
    // switches it to German.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void recordSplitting_data();
    void recordSplitting();
    void stringInfo();
    void commaText_data();
    void commaText();
    void codes_data();
    void codes();
    void integers_data();
    void integers();
    void decimals_data();
    void decimals();
    void decimalCommaLocale();
    void characterSet_data();
    void characterSet();
    void boundedRead_data();
    void boundedRead();
};

// The rows show how `SplitRecord` works. A field is quoted only when its first character is a
// quote, and it then ends only at a quote followed by a comma, or at the end of the line. The
// outer quotes are dropped, and any other quote stays as text. A trailing comma ends the last
// field without opening a new one: "," gives one empty field and ",," gives two.
void TestInterchangeReading::recordSplitting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("link line") << R"("LINKS",12,40,"I",)" << QStringList{"LINKS", "12", "40", "I"};
    QTest::newRow("empty fields") << R"("a",,"",b)" << QStringList{"a", "", "", "b"};
    // The quote after 5 is followed by a blank, not a comma, so it does not close the field and is
    // kept in the text.
    QTest::newRow("inner quote kept") << R"("5" disk",3)" << QStringList{R"(5" disk)", "3"};
    QTest::newRow("blanks stay") << R"(Cust, file,"x")" << QStringList{"Cust", " file", "x"};
    // With no closing quote, the field runs to the end of the line and only the opening quote is
    // removed.
    QTest::newRow("unclosed quote") << R"("abc)" << QStringList{"abc"};
    // "c\"" does not start with a quote, so it is a plain field and keeps its trailing quote.
    QTest::newRow("unclosed after split") << R"("ab",c")" << QStringList{"ab", R"(c")"};
    // Blanks are never trimmed, in quoted or plain fields alike.
    QTest::newRow("none delimiter") << R"( LINKS ,12,40, I ,)" << QStringList{" LINKS ", "12", "40", " I "};
    // Hard cases of our own.
    QTest::newRow("quote comma inside text splits") << R"("Name", with comma",1)"
                                                    << QStringList{"Name", R"( with comma")", "1"};
    // In the middle field, the quote before "d" is followed by 'd', so only the quote-comma after
    // 'd' closes the field.
    QTest::newRow("quote only first") << R"(a"b,"c"d",e)" << QStringList{R"(a"b)", R"(c"d)", "e"};
    QTest::newRow("lone comma") << "," << QStringList{""};
    QTest::newRow("two commas") << ",," << QStringList{"", ""};
    QTest::newRow("lone quote") << R"(")" << QStringList{""};
    QTest::newRow("empty quoted at end") << R"(1,"")" << QStringList{"1", ""};
    // A comma ends a quoted field only right after a quote.
    QTest::newRow("quoted runs past plain comma") << R"("ab"cd,e)" << QStringList{R"(ab"cd,e)"};
    QTest::newRow("blank before quote is plain") << R"( "a",b)" << QStringList{R"( "a")", "b"};
    QTest::newRow("double quotes not an escape") << R"("a""b",c)" << QStringList{R"(a""b)", "c"};
    // Tabs separate nothing, so the whole line is a single quoted field with its outer quotes
    // removed.
    QTest::newRow("tabs are text") << "\"COUNT\"\t\"x\"" << QStringList{"COUNT\"\t\"x"};
    QTest::newRow("only blanks") << "   " << QStringList{"   "};
    QTest::newRow("non-ASCII") << R"("Gehälter","Zürich",€)" << QStringList{"Gehälter", "Zürich", "€"};
}

// `SplitRecord` and `TCSVStringInfo` must split each line the same way. No row here is empty, so
// `Error()` stays false throughout; `stringInfo` covers the empty line.
void TestInterchangeReading::recordSplitting()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitRecord(line), fields);
    const TCSVStringInfo info(line);
    QCOMPARE(info.FieldList(), fields);
    QCOMPARE(info.Error(), false);
    QCOMPARE(info.SourceString(), line);
}

void TestInterchangeReading::stringInfo()
{
    TCSVStringInfo info;
    info.SetSourceString(QStringLiteral("\"TRANS\",x"));
    // The line "\"TRANS\",x" splits into two fields: TRANS and x.
    QCOMPARE(info.FieldList().size(), 2);
    // Assigning again replaces the fields; an empty line has none.
    info.SetSourceString(QString());
    QVERIFY(info.Error());
    QVERIFY(info.FieldList().isEmpty());
    info.SetSourceString(QStringLiteral("x"));
    QVERIFY(!info.Error());
    QCOMPARE(info.FieldList(), QStringList{"x"});
}

// `SplitCommaText` follows different rules from `SplitRecord`. Blanks and tabs around values are
// skipped, an unquoted blank also separates values, a doubled quote inside quotes stands for one
// quote, and a closing quote ends the value even when no comma follows. A NUL character ends the
// line, and an empty line gives no values at all.
void TestInterchangeReading::commaText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("link line") << R"("LINKS",12,40,"I",)" << QStringList{"LINKS", "12", "40", "I"};
    // The quote after 5 closes a quoted "5"; the blank then splits, and `disk"` is read as plain
    // text, keeping its quote.
    QTest::newRow("inner quote splits") << R"("5" disk",3)" << QStringList{"5", R"(disk")", "3"};
    QTest::newRow("blank splits plain") << R"(Cust, file,"x")" << QStringList{"Cust", "file", "x"};
    QTest::newRow("doubled quote") << R"("say ""hi""",2)" << QStringList{R"(say "hi")", "2"};
    QTest::newRow("empty fields") << R"("a",,"",b)" << QStringList{"a", "", "", "b"};
    // The leading blank and tab and the blanks around the comma are all dropped.
    QTest::newRow("leading blanks and tabs") << " \t\"a b\" , c" << QStringList{"a b", "c"};
    QTest::newRow("unclosed quote takes the rest") << R"(1,"abc)" << QStringList{"1", "abc"};
    // Everything after the NUL character, here ",c", is ignored.
    QTest::newRow("nul ends the line") << QStringLiteral("a,b") + QChar(0) + QStringLiteral(",c")
                                       << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("memo after blank-holding text")
        << R"("FILES","Customer file","Internal Logical","Add",12,2,12,"the memo","Low",7)"
        << QStringList{"FILES", "Customer file", "Internal Logical", "Add", "12", "2", "12", "the memo", "Low", "7"};
    // Eight comma-separated fields yield nine values, because the unquoted blank in `Customer
    // file` splits it in two. Every later value, up to the memo, moves one place along.
    QTest::newRow("memo shifts after unquoted blank")
        << R"(FILES,Customer file,x,y,1,2,3,memo)"
        << QStringList{"FILES", "Customer", "file", "x", "y", "1", "2", "3", "memo"};
}

void TestInterchangeReading::commaText()
{
    QFETCH(QString, line);
    QFETCH(QStringList, values);
    QCOMPARE(SplitCommaText(line), values);
}

// Each code reader is stored in the table as a `quintptr`, and `codes` casts it back to the same
// function type. The rows show how the readers work. The text is trimmed and case is ignored, but
// the whole word must match, including single inner blanks. For `TransTypeCode` the code letter
// alone is refused, while `CountStatusCode` and `LinkDirectionCode` take the letter itself as
// their text.
void TestInterchangeReading::codes_data()
{
    using Reader = std::optional<QString> (*)(QStringView);
    QTest::addColumn<quintptr>("reader");
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalText>("code");
    const auto row = [](const char *name, Reader reader, const QString &text, OptionalText code) {
        QTest::newRow(name) << quintptr(reader) << text << code;
    };
    row("base", CountTypeCode, "Base", "B");
    row("enhancement any case", CountTypeCode, "  enHANCEment ", "E");
    row("base count refused", CountTypeCode, "Base Count", std::nullopt);
    row("group", TransTypeCode, "GROUP", "G");
    row("input", TransTypeCode, "External Input", "I");
    row("output", TransTypeCode, "external output", "O");
    row("inquiry", TransTypeCode, " External Inquiry", "Q");
    row("input with inner double blank", TransTypeCode, "External  Input", std::nullopt);
    row("code letter is no text", TransTypeCode, "I", std::nullopt);
    row("internal", FileTypeCode, "Internal Logical", "I");
    row("external", FileTypeCode, "EXTERNAL INTERFACE\t", "E");
    row("add", ChangeTypeCode, "Add", "A");
    row("mod", ChangeTypeCode, "mod", "M");
    row("del", ChangeTypeCode, "DEL", "D");
    row("none", ChangeTypeCode, " None ", "N");
    row("modified refused", ChangeTypeCode, "Modified", std::nullopt);
    row("status r", CountStatusCode, "r", "R");
    row("status U", CountStatusCode, " U ", "U");
    row("status other", CountStatusCode, "Read-Only", std::nullopt);
    row("direction blank o", LinkDirectionCode, " o", "O");
    row("direction I", LinkDirectionCode, "I", "I");
    row("direction x", LinkDirectionCode, "x", std::nullopt);
    row("direction empty", LinkDirectionCode, "", std::nullopt);
}

void TestInterchangeReading::codes()
{
    QFETCH(quintptr, reader);
    QFETCH(QString, text);
    QFETCH(OptionalText, code);
    // The cast restores the exact pointer type that `codes_data` stored, so the call goes through
    // the original function.
    QCOMPARE(reinterpret_cast<std::optional<QString> (*)(QStringView)>(reader)(text), code);
}

// `ReadInteger` accepts leading blanks, one sign and leading zeros. It refuses trailing blanks or
// text, a blank after the sign, anything outside the 32-bit int range, and digits other than ASCII
// 0 to 9.
void TestInterchangeReading::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("leading blanks") << "   7" << true << 7;
    QTest::newRow("plus") << "+3" << true << 3;
    QTest::newRow("minus one") << "-1" << true << -1;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // 2147483648 does not fit in an int, so the smallest value is written as a long long and
    // converted.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("far too large") << "99999999999999999999999" << false << 0;
    QTest::newRow("trailing blank") << "7 " << false << 0;
    QTest::newRow("trailing text") << "7x" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "  " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("blank after sign") << "- 1" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("arabic digits") << QString::fromUtf8("\u0663") << false << 0;
}

void TestInterchangeReading::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<int> read = ReadInteger(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, value);
    // For refused text, `ReadIntegerOr` returns the fallback it was given, here -1; the value
    // column of those rows is never used.
    QCOMPARE(ReadIntegerOr(text, -1), valid ? value : -1);
}

// Unlike integers, `ReadDecimal` allows blanks on both sides and an exponent. It refuses group
// separators, infinity, not-a-number, trailing text and a decimal comma in the English locale.
void TestInterchangeReading::decimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("two places") << "1.07" << true << 1.07;
    QTest::newRow("whole") << "1" << true << 1.0;
    QTest::newRow("blanks around") << " 0.987 " << true << 0.987;
    QTest::newRow("exponent") << "1.2e0" << true << 1.2;
    QTest::newRow("text") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("comma in English") << "1,07" << false << 0.0;
    QTest::newRow("group separator") << "1,000.5" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("trailing text") << "1.07x" << false << 0.0;
}

void TestInterchangeReading::decimals()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> read = ReadDecimal(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, value);
}

// `ReadDecimal` follows the default `QLocale`. Under German, "1,07" reads as 1.07 and "1.07" is
// refused; `cleanup` puts English (United Kingdom) back afterwards.
void TestInterchangeReading::decimalCommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(ReadDecimal(u"1,07"), std::optional<double>(1.07));
    QVERIFY(!ReadDecimal(u"1.07"));
}

// The rows show how `DecodeInterchangeText` works. Valid UTF-8 is read as UTF-8, and a leading
// byte order mark is dropped. Bytes that are not valid UTF-8 are read as Latin-1, so 0xE4 and 0xFC
// become ä and ü.
void TestInterchangeReading::characterSet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("\"Geh\xC3\xA4lter\"") << QStringLiteral("\"Gehälter\"");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF\"COUNT\"") << QStringLiteral("\"COUNT\"");
    QTest::newRow("latin-1") << QByteArray("\"Geh\xE4lter\",\"Z\xFCrich\"") << QStringLiteral("\"Gehälter\",\"Zürich\"");
    // A lone lead byte 0xC3 at the end is not valid UTF-8. The whole text is therefore read as
    // Latin-1, where that byte is Ã.
    QTest::newRow("truncated utf-8 sequence") << QByteArray("ab\xC3") << QStringLiteral("abÃ");
    // Line breaks are kept as text; decoding does not touch CR LF.
    QTest::newRow("plain ASCII") << QByteArray("\"LINKS\",1,2,\"I\",\r\n") << QStringLiteral("\"LINKS\",1,2,\"I\",\r\n");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestInterchangeReading::characterSet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeInterchangeText(bytes), text);
    // What is written reads back unchanged.
    QCOMPARE(DecodeInterchangeText(EncodeInterchangeText(text)), text);
}

void TestInterchangeReading::boundedRead_data()
{
    // Limits of 16 bytes a file and 4 a line; the refusal names the line.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<QString>("refusal"); // empty: read whole
    // Each line has exactly 4 bytes of text, and the line breaks do not count toward the limit.
    // Mixing CR LF and LF shows that both end a line.
    QTest::newRow("lines at the limit") << QByteArray("abcd\r\nefgh\nijkl") << false << QString();
    // The data is exactly 16 bytes, so it is read whole.
    QTest::newRow("file at the limit") << QByteArray("ab\r\ncd\r\nef\r\ngh\r\n") << false << QString();
    // One more byte makes 17, so the file is refused and no line number is given.
    QTest::newRow("file one over") << QByteArray("ab\r\ncd\r\nef\r\ngh\r\ni") << false
                                   << "it is larger than 16 bytes";
    // This row has the same data, but the device claims to be sequential. The size limit must then
    // be found while reading, not from the device size.
    QTest::newRow("piped file one over") << QByteArray("ab\r\ncd\r\nef\r\ngh\r\ni") << true
                                         << "it is larger than 16 bytes";
    QTest::newRow("CR LF is one break") << QByteArray("ab\r\ncd\r\nabcde") << false << "line 3 is longer than 4 bytes";
    QTest::newRow("lone CR breaks") << QByteArray("ab\rabcde") << false << "line 2 is longer";
    QTest::newRow("no break at all") << QByteArray(15, '\0') << true << "line 1 is longer";
}

void TestInterchangeReading::boundedRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sequential);
    QFETCH(QString, refusal);
    // A buffer reports itself random-access; a pipe's size is unknown.
    struct Pipe : QBuffer
    {
        bool isSequential() const override { return true; }
    } pipe;
    QBuffer file;
    // Both devices hold the same bytes; the row's `sequential` flag picks which one is read.
    QBuffer &device = sequential ? pipe : file;
    device.setData(bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // The limit pair gives the file limit first (16) and the line limit second (4); the file name
    // appears in the refusal text.
    const ImportFileRead r = ReadImportDevice(device, "in.txt", {16, 4});
    QCOMPARE(r.status, refusal.isEmpty() ? ImportFileRead::Read : ImportFileRead::TooLarge);
    // A refused read returns no bytes at all, not the part read before the limit was reached.
    QCOMPARE(r.bytes, refusal.isEmpty() ? bytes : QByteArray());
    if (refusal.isEmpty())
        QCOMPARE(r.error, QString());
    else
        QVERIFY2(r.error.startsWith("Cannot import in.txt: ") && r.error.contains(refusal), qPrintable(r.error));
}

// `QTEST_GUILESS_MAIN` runs the tests under a `QCoreApplication`, without a GUI.
QTEST_GUILESS_MAIN(TestInterchangeReading)
#include "test_interchangereading.moc"
