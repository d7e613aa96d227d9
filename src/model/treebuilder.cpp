#include "model/treebuilder.h"

#include "model/sourcefields.h"
#include "store/query.h"

#include <QStringBuilder>

#include <array>
#include <charconv>
#include <cmath>

namespace qm {

namespace {

// The one-letter codes repeat on every row. One shared string per letter
// saves three allocations a node, which for large trees is a good part of
// building and freeing them.
QString SharedLetter(const QString &text)
{
    static const std::array<QString, 128> letters = [] {
        std::array<QString, 128> all;
        for (char16_t c = 0; c < 128; ++c)
            all[c] = QString(QChar(c));
        return all;
    }();
    if (text.isEmpty())
        return QString();
    const char16_t first = text.front().unicode();
    return first < 128 ? letters[first] : text.left(1);
}

} // namespace

QString NodeText(const TNodeInfo &info, bool valShow, const QString &units)
{
    if (!valShow)
        return info.name;
    // Every node of a large tree gets one: a single allocation each, where
    // appending piece by piece took six.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, info.value).ptr;
    return info.name % u" {" % QLatin1StringView(digits, end - digits) % u' ' % units % u'}';
}

TreeRowReader::TreeRowReader(Database &db, const TreeConfig &config, const StoreQuery &query, bool withParent,
                             const QString &who)
    : m_query(query.exec(db))
{
    const QSqlRecord rec = m_query.record();
    m_id = SourceFieldIndex(rec, config.fieldId, who);
    m_parent = withParent ? SourceFieldIndex(rec, config.fieldParentId, who) : -1;
    m_name = SourceFieldIndex(rec, config.fieldName, who);
    m_val = SourceFieldIndex(rec, config.fieldVal, who);
    m_type = SourceFieldIndex(rec, config.fieldType, who);
    m_type2 = SourceFieldIndex(rec, config.fieldType2, who);
    m_type3 = SourceFieldIndex(rec, config.fieldType3, who);
}

bool TreeRowReader::next(TreeSourceRow &r)
{
    if (!m_query.next())
        return false;
    r.key = SourceText(m_query, m_id);
    r.parentKey = SourceText(m_query, m_parent);
    // Siblings come in runs: one shared copy of their parent's key.
    if (r.parentKey == m_lastParent)
        r.parentKey = m_lastParent;
    else
        m_lastParent = r.parentKey;
    r.name = SourceText(m_query, m_name);
    r.val = m_val < 0 ? 0.0 : m_query.value(m_val).toDouble();
    r.type = SharedLetter(SourceText(m_query, m_type));
    r.type2 = SharedLetter(SourceText(m_query, m_type2));
    r.type3 = SharedLetter(SourceText(m_query, m_type3));
    return true;
}

qint64 TreeKeyValue(const QString &key)
{
    const QString t = key.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    // A key read from a float column arrives as "12.0".
    // Range first: converting a double qint64 cannot hold (1e30, inf, nan)
    // is undefined, and a damaged table may hold any of them.
    const double d = t.toDouble(&ok);
    if (!ok || !(d >= -0x1p63 && d < 0x1p63))
        return 0;
    return d == std::trunc(d) ? qint64(d) : 0;
}

bool IsTopLevelKey(const QString &key)
{
    const QString t = key.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

qint64 RoundTreeValue(double v)
{
    return std::isfinite(v) ? std::llround(v) : 0;
}

qint64 TreeItemValue(const TreeConfig &config, const TreeSourceRow &row)
{
    return !config.fieldType2.isEmpty() && row.type2 == config.nullVal ? 0 : RoundTreeValue(row.val);
}

TNodeInfo TreeItemInfo(const TreeConfig &config, const TreeSourceRow &row)
{
    TNodeInfo info;
    info.key = row.key;
    info.parentKey = config.fieldParentId.isEmpty() ? QString() : row.parentKey;
    info.type = row.type;
    info.type2 = row.type2;
    info.type3 = row.type3;
    info.value = TreeItemValue(config, row);
    info.name = row.name;
    return info;
}

TNodeInfo TreeParentInfo(const TreeConfig &config, const TreeSourceRow &row)
{
    TNodeInfo info = TreeItemInfo(config, row);
    info.value = RoundTreeValue(row.val);
    return info;
}

} // namespace qm
