/*
 * Turns a count comparison into text. Small helpers name an item by its group path, a count by its
 * identifier and name, and a difference with its sign. ComparisonText builds a fixed-width
 * plain-text report with the same sections as the printed one. ComparisonDelimited writes one row
 * per changed field, quoted for a chosen delimiter. Both skip unchanged items unless allItems is
 * set.
 */
#include "analysis/countcomparison.h"

#include "counting/codes.h"

#include <algorithm>

namespace qm {

// Groups first, then the name, joined by " / "; e.g. groups {A, B} and name C give "A / B / C".
// With no groups, it is just the name.
QString ComparedItemPath(const ComparedItem &item)
{
    const CompareSide &s = item.side();
    return (s.groups + QStringList{s.name}).join(QStringLiteral(" / "));
}

QString ComparedCountText(const ComparedCount &count)
{
    return ExtIdText(count.extId) + QLatin1Char(' ') + count.name;
}

// Only a positive difference gets a '+'. Zero stays "0" and a negative keeps its own minus; e.g.
// (7, 10) gives "+3" and (10, 7) gives "-3".
QString SignedDifference(qint64 before, qint64 after)
{
    const qint64 d = after - before;
    return d > 0 ? QStringLiteral("+%1").arg(d) : QString::number(d);
}

namespace {

// Pads on the left to the width. Longer text is not cut, so it pushes later columns to the right.
QString Right(const QString &text, int width)
{
    return text.rightJustified(width);
}

// Formats to two decimals first and decides the sign from that text, so a difference that rounds
// to "0.00" gets no '+'; e.g. 1.05 to 1.10 gives "+0.05".
QString SignedFactorDifference(double before, double after)
{
    const QString d = QString::number(after - before, 'f', 2);
    return d.startsWith(QLatin1Char('-')) || d == QLatin1String("0.00") ? d : QLatin1Char('+') + d;
}

// The status is padded to 10 and the type to 11, each followed by a space, so the path starts at
// column 23.
QString ItemLine(const ComparedItem &item)
{
    const QString type = item.functionType();
    return QStringLiteral("%1 %2 %3\n")
        .arg(CompareStatusText(item.status).leftJustified(10), (type.isEmpty() ? CompareKindText(item.kind) : type).leftJustified(11),
             ComparedItemPath(item));
}

} // namespace

QString ComparisonText(const CountComparison &c, bool allItems)
{
    QString text = QStringLiteral("Before: %1\nAfter:  %2\n%3\n")
                       .arg(ComparedCountText(c.before), ComparedCountText(c.after), c.matchingText);
    for (const QString &a : c.ambiguities)
        text += QStringLiteral("Note: %1.\n").arg(a);

    // The heading widths match typeRow's columns, 8+7+9+9+11+10+12; e.g. "  Added" is 7
    // characters, just as the added figure is padded to 7.
    text += QStringLiteral("\nFunction  Added  Removed  Changed  FP before  FP after  Difference\n");
    const auto typeRow = [&text](const CompareTypeTotals &t) {
        text += QStringLiteral("%1%2%3%4%5%6%7\n")
                    .arg(t.functionType.leftJustified(8), Right(QString::number(t.added), 7),
                         Right(QString::number(t.removed), 9), Right(QString::number(t.changed), 9),
                         Right(QString::number(t.before), 11), Right(QString::number(t.after), 10),
                         Right(SignedDifference(t.before, t.after), 12));
    };
    for (const CompareTypeTotals &t : c.types)
        typeRow(t);
    typeRow(c.typesTotal());

    const CountTotalFigures &b = c.before.totals;
    const CountTotalFigures &a = c.after.totals;
    // A blank 24-wide caption column, then columns of 9, 9 and 12, matching row below.
    text += QStringLiteral("\n%1%2%3%4\n").arg(QString().leftJustified(24), Right(QStringLiteral("Before"), 9),
                                              Right(QStringLiteral("After"), 9), Right(QStringLiteral("Difference"), 12));
    const auto row = [&text](const QString &caption, const QString &before, const QString &after, const QString &d) {
        text += QStringLiteral("%1%2%3%4\n").arg(caption.leftJustified(24), Right(before, 9), Right(after, 9), Right(d, 12));
    };
    row(QStringLiteral("Unadjusted FPs"), QString::number(b.unadjusted), QString::number(a.unadjusted),
        SignedDifference(b.unadjusted, a.unadjusted));
    row(QStringLiteral("VAF"), QString::number(c.before.vaf, 'f', 2), QString::number(c.after.vaf, 'f', 2),
        SignedFactorDifference(c.before.vaf, c.after.vaf));
    row(QStringLiteral("Adjusted FPs"), QString::number(b.totalAdjusted), QString::number(a.totalAdjusted),
        SignedDifference(b.totalAdjusted, a.totalAdjusted));
    const QStringList captions = CharacteristicCaptions();
    // Each changed characteristic is indented, with its caption and colon padded to 34, followed
    // by before -> after. i is 1-based as in the printed report.
    for (int i : c.changedCharacteristics)
        text += QStringLiteral("  %1 %2 -> %3\n")
                    .arg((captions.value(i - 1) + QLatin1Char(':')).leftJustified(34))
                    .arg(c.before.characteristics[size_t(i - 1)])
                    .arg(c.after.characteristics[size_t(i - 1)]);

    const int differing = c.differingItems();
    // In differences-only mode with nothing differing, the item section is replaced by a single
    // line and the text ends here.
    if (differing == 0 && !allItems) {
        text += QStringLiteral("\nNo item differs.\n");
        return text;
    }
    text += allItems ? QStringLiteral("\nItems (%1 of %2 differ)\n").arg(differing).arg(c.items.size())
                     : QStringLiteral("\nDifferences (%1 of %2 items)\n").arg(differing).arg(c.items.size());
    for (const ComparedItem &item : c.items) {
        if (item.status == CompareStatus::Unchanged && !allItems)
            continue;
        text += ItemLine(item);
        // The 23 spaces equal the 10 + 1 + 11 + 1 of ItemLine's status and type columns, so field
        // lines line up under the item's path.
        for (const CompareField &f : item.changes)
            text += QStringLiteral("%1%2: %3 -> %4\n")
                        .arg(QString(23, QLatin1Char(' ')), f.field, f.before.isEmpty() ? QStringLiteral("-") : f.before,
                             f.after.isEmpty() ? QStringLiteral("-") : f.after);
    }
    return text;
}

// One header row, then rows ending in CRLF. Each item contributes one row per changed field, with
// its status, kind, function, group path and name repeated on every row.
QString ComparisonDelimited(const CountComparison &c, QChar delimiter, bool allItems)
{
    // A value is quoted only if it contains the delimiter, a quote, CR or LF. Quotes inside are
    // doubled; e.g. a"b becomes "a""b".
    const auto cell = [delimiter](const QString &value) {
        if (!value.contains(delimiter) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
            && !value.contains(QLatin1Char('\r')))
            return value;
        return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QString out;
    const auto line = [&](const QStringList &cells) {
        QStringList quoted;
        for (const QString &v : cells)
            quoted << cell(v);
        out += quoted.join(delimiter) + QStringLiteral("\r\n");
    };
    line({QStringLiteral("Status"), QStringLiteral("Kind"), QStringLiteral("Function"), QStringLiteral("Group"),
          QStringLiteral("Name"), QStringLiteral("Field"), QStringLiteral("Before"), QStringLiteral("After")});
    for (const ComparedItem &item : c.items) {
        if (item.status == CompareStatus::Unchanged && !allItems)
            continue;
        const CompareSide &s = item.side();
        const QStringList head = {CompareStatusText(item.status), CompareKindText(item.kind), item.functionType(),
                                  s.groups.join(QStringLiteral(" / ")), s.name};
        // An item with no changed fields still gets one row, with three empty field cells, so it
        // is not lost from the output.
        if (item.changes.isEmpty())
            line(head + QStringList{QString(), QString(), QString()});
        for (const CompareField &f : item.changes)
            line(head + QStringList{f.field, f.before, f.after});
    }
    return out;
}

} // namespace qm
