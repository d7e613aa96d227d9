/*
 * Implements TableCursor, a dataset over either one table or one query result. For a table, open
 * takes a hold on the table from Database, reads its columns, loads the row ids in cursor order
 * (each row passed through the filter when filtering is on), and reads only the current row by its
 * row id on every move; a query's rows are all kept in memory instead. Every move, locate and
 * refresh first goes through checkBrowseMode, which posts a pending edit, so an edit never
 * survives a move. Edits collect in the current record with one modified flag per column; post
 * writes only the flagged columns and then finds the row again by its row id. Record and field
 * notifications pass through announceRecord and announceField, which hold them back while controls
 * are disabled.
 */
#include "store/cursor.h"

#include "counting/codes.h"
#include "store/apperror.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/tablecopy.h"

#include <QSqlField>
#include <algorithm>

namespace qm {

namespace {

// Only the integer and floating QVariant types listed count as numeric; a string holding digits
// does not.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// How the store compares a column with a value: numbers as numbers, anything
// else as text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal; a null never equals a non-null value.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // If either side is a number, both are tried as doubles: int 5 and string "5.0" are equal. If
    // one side will not convert, such as "abc", the values are compared as text instead.
    if (isNumeric(a) || isNumeric(b)) {
        bool okA = false;
        bool okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    return a.toString() == b.toString();
}

// Case-insensitive lookup in the schema's table list. Null for a table not in the schema, which
// then gets no text widths and no column-name case fix.
const TableDef *knownTable(const QString &name)
{
    for (const TableDef &t : AllTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Gives -1 when there are no rows, and otherwise pins pos into range. With 5 rows, 7 becomes 4 and
// -1 becomes 0.
int clampPosition(int pos, int count)
{
    if (count <= 0)
        return -1;
    return std::clamp(pos, 0, count - 1);
}

} // namespace

TableCursor::TableCursor(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

TableCursor::~TableCursor()
{
    // Nobody should hear from a cursor that is going away.
    blockSignals(true);
    // close gives back the table hold and removes the close hook.
    close();
}

void TableCursor::setTable(const QString &table, const QString &orderBy)
{
    // Switching the source of an open cursor would leave its loaded rows and table hold out of
    // step, so it is refused.
    if (isOpen())
        throw StoreError(QStringLiteral("Cannot change the table of an open cursor"));
    m_table = table;
    m_orderBy = orderBy;
    m_isQuery = false;
}

void TableCursor::setQuery(const StoreQuery &query)
{
    if (isOpen())
        throw StoreError(QStringLiteral("Cannot change the query of an open cursor"));
    // Clearing the table and order makes open and loadStructure take the query path.
    m_query = query;
    m_table.clear();
    m_orderBy.clear();
    m_isQuery = true;
}

void TableCursor::open(OpenFlags flags)
{
    // Reopening first gives back any table hold from the previous open.
    close();
    if (!m_isQuery && m_table.isEmpty())
        throw StoreError(QStringLiteral("The cursor has no table or query"));
    // A query result cannot be written back, so it is always read-only.
    if (m_isQuery)
        flags |= ReadOnly;
    if (!m_isQuery) {
        // The hold is taken with the Exclusive flag, and it must be released with the same flag.
        m_db.acquireTable(m_table, flags.testFlag(Exclusive));
        m_holdsTable = true;
    }
    m_flags = flags;
    try {
        loadStructure();
        loadRows();
    } catch (...) {
        if (m_holdsTable)
            m_db.releaseTable(m_table, flags.testFlag(Exclusive));
        m_holdsTable = false;
        m_flags = NoFlags;
        throw;
    }
    // Database calls this hook when it closes, so the cursor never keeps reading through a closed
    // connection.
    m_closeHook = m_db.addCloseHook([this] { close(); });
    setState(CursorState::Browse);
    moveTo(isEmpty() ? -1 : 0);
    // A fresh open stands at the start: bof is set, and eof only when there are no rows.
    m_bof = true;
    m_eof = isEmpty();
    announceRecord();
}

void TableCursor::close()
{
    if (!isOpen())
        return;
    // isExclusive reads m_flags, so the release must come before m_flags is cleared below.
    if (m_holdsTable)
        m_db.releaseTable(m_table, isExclusive());
    m_holdsTable = false;
    if (m_closeHook)
        m_db.removeCloseHook(m_closeHook);
    m_closeHook = 0;
    m_rowIds.clear();
    m_rows.clear();
    m_posOfRowId.clear();
    // Marks the id-to-position map for rebuilding on its next use.
    m_posIndexStale = true;
    m_pos = -1;
    m_currentRowId = -1;
    m_current = QSqlRecord();
    m_modified.clear();
    m_flags = NoFlags;
    setState(CursorState::Inactive);
}

void TableCursor::requireOpen() const
{
    if (!isOpen())
        throw StoreError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TableCursor::requireWritable() const
{
    requireOpen();
    if (isReadOnly())
        throw StoreError(QStringLiteral("Cannot modify a read-only dataset"));
}

bool TableCursor::checkBrowseMode()
{
    requireOpen();
    // Outside an edit this is simply true. In an edit it is the post's result, which is false when
    // the before-post hook refuses.
    return isEditing() ? post() : true;
}

void TableCursor::setState(CursorState state)
{
    // Listeners hear only real changes of state.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QString TableCursor::orderClause() const
{
    // rowid breaks ties so rows with equal sort keys keep a stable order. For example,
    // "Description" becomes "Description, rowid".
    return m_orderBy.isEmpty() ? QStringLiteral("rowid") : m_orderBy + QStringLiteral(", rowid");
}

void TableCursor::loadStructure()
{
    if (m_isQuery)
        return; // a query's columns come with its result
    // LIMIT 0 gives the column names and types without fetching any rows.
    m_template = m_db.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuoteName(m_db, m_table))).record();
    m_rowIdAlias = -1;
    const TableDef *def = knownTable(m_table);
    if (m_db.isServer()) {
        // A server's row number is a column of its own, hidden as SQLite's
        // is; its names come back folded, and take the definition's case.
        const int rowNumber = m_template.indexOf(QStringLiteral("rowid"));
        if (rowNumber >= 0)
            m_template.remove(rowNumber);
        for (int i = 0; def && i < m_template.count(); ++i) {
            if (const ColumnDef *column = def->column(m_template.fieldName(i))) {
                QSqlField field = m_template.field(i);
                field.setName(column->name);
                m_template.replace(i, field);
            }
        }
        // The explicit column list makes every SELECT return exactly the template's columns,
        // leaving out the server's rowid column that was removed above.
        QStringList names;
        for (int i = 0; i < m_template.count(); ++i)
            names << QuoteName(m_db, m_template.fieldName(i));
        m_columnList = names.join(QStringLiteral(", "));
    } else {
        m_columnList = QStringLiteral("*");
        // In SQLite's table_info, column 5 is the column's place in the primary key (0 when not a
        // key column), column 2 is the declared type and column 1 is the name.
        QSqlQuery info = m_db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(m_table)));
        int keyColumns = 0;
        int keyIndex = -1;
        while (info.next()) {
            if (info.value(5).toInt() > 0) {
                ++keyColumns;
                if (info.value(2).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
                    keyIndex = m_template.indexOf(info.value(1).toString());
            }
        }
        // Only a key made of one INTEGER column becomes the row id alias. A composite key, or a
        // single key of another type, leaves it at -1.
        if (keyColumns == 1)
            m_rowIdAlias = keyIndex;
    }
    // Width stays 0 for columns that are not text and for tables outside the schema, and 0 means
    // setValue never cuts that column.
    m_widths.assign(m_template.count(), 0);
    if (def) {
        for (int i = 0; i < m_template.count(); ++i) {
            const ColumnDef *column = def->column(m_template.fieldName(i));
            if (column && column->type == ColumnType::Text)
                m_widths[i] = column->size;
        }
    }
}

void TableCursor::loadRows()
{
    if (m_isQuery)
        loadQueryRows();
    else
        loadTableRowIds();
}

void TableCursor::loadTableRowIds()
{
    m_rowIds.clear();
    m_posIndexStale = true;
    // Filtered with no filter set, the row-id list is left empty.
    if (m_filtered && !m_filter)
        return; // the filter that accepts no record
    const QString table = QuoteName(m_db, m_table);
    // Unfiltered, only row ids are read; column values are fetched later, one row at a time.
    if (!m_filtered) {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2").arg(table, orderClause()));
        while (q.next())
            m_rowIds.push_back(q.value(0).toLongLong());
        return;
    }
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY %3").arg(m_columnList, table, orderClause()));
    QSqlRecord row = m_template;
    while (q.next()) {
        // Column 0 of this select is the rowid, so the record's column i takes result column i +
        // 1.
        for (int i = 0; i < row.count(); ++i)
            row.setValue(i, q.value(i + 1));
        if (m_filter(row))
            m_rowIds.push_back(q.value(0).toLongLong());
    }
}

void TableCursor::loadQueryRows()
{
    m_rows.clear();
    QSqlQuery q = m_query.exec(m_db);
    // The template comes from the result itself. Widths stay 0, so query values are never cut.
    m_template = q.record();
    m_widths.assign(m_template.count(), 0);
    if (m_filtered && !m_filter)
        return;
    QSqlRecord candidate = m_template;
    while (q.next()) {
        QVariantList row;
        row.reserve(m_template.count());
        for (int i = 0; i < m_template.count(); ++i)
            row.append(q.value(i));
        if (m_filtered) {
            // A reused record gives the filter the row's values under their column names.
            for (int i = 0; i < candidate.count(); ++i)
                candidate.setValue(i, row.at(i));
            if (!m_filter(candidate))
                continue;
        }
        m_rows.push_back(std::move(row));
    }
}

int TableCursor::recordCount() const
{
    return static_cast<int>(m_isQuery ? m_rows.size() : m_rowIds.size());
}

void TableCursor::clearCurrent()
{
    // A blank record with every column null and no row id, used for an empty cursor and for a new
    // row.
    m_current = m_template;
    for (int i = 0; i < m_current.count(); ++i)
        m_current.setValue(i, QVariant());
    m_currentRowId = -1;
}

void TableCursor::moveTo(int pos)
{
    // A negative result means there are no rows, so the blank record is shown.
    m_pos = clampPosition(pos, recordCount());
    if (m_pos < 0) {
        clearCurrent();
        return;
    }
    readCurrent();
}

void TableCursor::readCurrent()
{
    // A query row is copied from memory. A table row is fetched from the store on every move, so
    // its values are current.
    m_current = m_template;
    if (m_isQuery) {
        const QVariantList &row = m_rows[m_pos];
        for (int i = 0; i < m_current.count(); ++i)
            m_current.setValue(i, row.at(i));
        return;
    }
    m_currentRowId = m_rowIds[m_pos];
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m_columnList, QuoteName(m_db, m_table)),
                            {m_currentRowId});
    // The row was deleted behind the cursor after the ids were loaded; the list stays stale until
    // a refresh.
    if (!q.next())
        throw StoreError(QStringLiteral("Record not found in %1").arg(m_table));
    for (int i = 0; i < m_current.count(); ++i)
        m_current.setValue(i, q.value(i));
}

int TableCursor::positionOfRowId(qint64 rowId) const
{
    // The map is rebuilt lazily after any change to m_rowIds. It is mutable so const lookups can
    // rebuild it.
    if (m_posIndexStale) {
        m_posOfRowId.clear();
        m_posOfRowId.reserve(static_cast<qsizetype>(m_rowIds.size()));
        for (size_t i = 0; i < m_rowIds.size(); ++i)
            m_posOfRowId.insert(m_rowIds[i], static_cast<int>(i));
        m_posIndexStale = false;
    }
    // -1 for an id the list does not hold, such as a row the filter hides or one already removed.
    return m_posOfRowId.value(rowId, -1);
}

bool TableCursor::first()
{
    if (!checkBrowseMode())
        return false;
    moveTo(0);
    m_bof = true;
    // bof is set, and eof too only when the cursor is empty; the result is false on an empty
    // cursor.
    m_eof = isEmpty();
    announceRecord();
    return !isEmpty();
}

bool TableCursor::last()
{
    if (!checkBrowseMode())
        return false;
    // The mirror image of first: eof is set, and bof only when empty.
    moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = isEmpty();
    announceRecord();
    return !isEmpty();
}

bool TableCursor::next()
{
    if (!checkBrowseMode())
        return false;
    // On the last row the cursor stays put, sets eof, and announces nothing. With 3 rows at
    // position 2, 3 >= 3 makes this true.
    if (m_pos + 1 >= recordCount()) {
        m_eof = true;
        return false;
    }
    moveTo(m_pos + 1);
    m_bof = m_eof = false;
    announceRecord();
    return true;
}

bool TableCursor::prior()
{
    if (!checkBrowseMode())
        return false;
    // On the first row the cursor stays put and sets bof.
    if (m_pos <= 0) {
        m_bof = true;
        return false;
    }
    moveTo(m_pos - 1);
    m_bof = m_eof = false;
    announceRecord();
    return true;
}

bool TableCursor::locate(const QString &field, const QVariant &value)
{
    return locate(QStringList{field}, QVariantList{value});
}

bool TableCursor::locate(const QStringList &fields, const QVariantList &values)
{
    // Checked before any pending edit is posted, so a bad call leaves the edit untouched.
    if (fields.isEmpty() || fields.size() != values.size())
        throw StoreError(QStringLiteral("Locate needs one value per field"));
    if (!checkBrowseMode())
        return false;
    QList<int> indexes;
    for (const QString &f : fields) {
        // fieldIndex looks only at stored columns, so a computed field cannot be located and
        // throws.
        const int i = fieldIndex(f);
        if (i < 0)
            throw StoreError(QStringLiteral("Field '%1' not found").arg(f));
        indexes << i;
    }
    int found = -1;
    if (m_isQuery) {
        // Query rows are scanned in memory in cursor order, using the same comparison rules as the
        // store.
        for (int pos = 0; pos < recordCount() && found < 0; ++pos) {
            bool all = true;
            for (int k = 0; k < indexes.size() && all; ++k)
                all = sameValue(m_rows[pos].at(indexes[k]), values[k]);
            if (all)
                found = pos;
        }
    } else {
        QStringList conditions;
        QVariantList bound;
        for (int k = 0; k < indexes.size(); ++k) {
            const QString name = QuoteName(m_db, m_template.fieldName(indexes[k]));
            // "= NULL" never matches in SQL, so a null value becomes IS NULL and takes no bound
            // parameter. For example, (Count_Id, Tag) with (3, null) gives Count_Id = ? AND Tag IS
            // NULL with 3 bound.
            if (values[k].isNull()) {
                conditions << name + QStringLiteral(" IS NULL");
            } else {
                conditions << name + QStringLiteral(" = ?");
                bound << values[k];
            }
        }
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3")
                                    .arg(QuoteName(m_db, m_table), conditions.join(QStringLiteral(" AND ")),
                                         orderClause()),
                                bound);
        // A row the filter hides has no position and does not count.
        while (found < 0 && q.next())
            found = positionOfRowId(q.value(0).toLongLong());
    }
    if (found < 0)
        return false;
    moveTo(found);
    m_bof = m_eof = false;
    announceRecord();
    return true;
}

bool TableCursor::refresh()
{
    if (!checkBrowseMode())
        return false;
    // Both are saved before loadRows, because reloading invalidates the position.
    const int oldPos = m_pos;
    const qint64 oldRowId = m_currentRowId;
    loadRows();
    // A table row is found again by its row id. A query has no row ids, so it keeps its index. If
    // the row is gone, the old index is clamped instead.
    int pos = m_isQuery ? oldPos : positionOfRowId(oldRowId);
    if (pos < 0)
        pos = oldPos;
    moveTo(pos);
    // bof and eof are both false whenever rows remain.
    m_bof = m_eof = isEmpty();
    announceRecord();
    return true;
}

QStringList TableCursor::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_template.count(); ++i)
        names << m_template.fieldName(i);
    for (const CalcField &c : m_calcs)
        names << c.name;
    return names;
}

int TableCursor::fieldIndex(const QString &name) const
{
    // m_current always has the template's columns, so an index found here also holds for the
    // template.
    return m_current.indexOf(name);
}

const TableCursor::CalcField *TableCursor::calcField(const QString &name) const
{
    for (const CalcField &c : m_calcs)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool TableCursor::hasField(const QString &name) const
{
    return calcField(name) || m_template.indexOf(name) >= 0;
}

// Computed fields are checked first, so a computed field with a stored column's name hides that
// column. A closed cursor gives null rather than throwing.
QVariant TableCursor::value(const QString &field) const
{
    if (!isOpen())
        return {};
    if (const CalcField *c = calcField(field))
        return c->calc(*this);
    const int i = fieldIndex(field);
    if (i < 0)
        throw StoreError(QStringLiteral("Field '%1' not found").arg(field));
    return m_current.value(i);
}

void TableCursor::setValue(const QString &field, const QVariant &value)
{
    if (!isEditing())
        throw StoreError(QStringLiteral("Dataset not in edit or insert mode"));
    if (calcField(field))
        throw StoreError(QStringLiteral("Field '%1' cannot be modified").arg(field));
    const int i = fieldIndex(field);
    if (i < 0)
        throw StoreError(QStringLiteral("Field '%1' not found").arg(field));
    QVariant stored = value;
    const int width = m_widths[i];
    // Only string values are cut. With a width of 60, a 65-character name keeps its first 60
    // characters.
    if (width > 0 && value.typeId() == QMetaType::QString && value.toString().size() > width)
        stored = value.toString().left(width);
    m_current.setValue(i, stored);
    // Only columns set here are written by post.
    m_modified[i] = true;
    announceField(m_current.fieldName(i));
    // Every computed field is announced, since any of them may depend on the column just changed.
    for (const CalcField &c : m_calcs)
        announceField(c.name);
}

bool TableCursor::isModified() const
{
    return std::find(m_modified.begin(), m_modified.end(), true) != m_modified.end();
}

void TableCursor::edit()
{
    requireWritable();
    if (isEditing())
        return;
    // With no row to edit, edit starts an insert instead.
    if (isEmpty()) {
        insert();
        return;
    }
    // Fresh flags mean a post writes only what is set during this edit.
    m_modified.assign(m_current.count(), false);
    setState(CursorState::Edit);
}

void TableCursor::insert()
{
    requireWritable();
    if (!checkBrowseMode())
        return;
    // The old position is remembered so that cancel, or a new row that cannot be found again,
    // returns there.
    m_insertFrom = m_pos;
    clearCurrent();
    m_modified.assign(m_current.count(), false);
    setState(CursorState::Insert);
    announceRecord();
}

bool TableCursor::writeRow()
{
    const QString table = QuoteName(m_db, m_table);
    QStringList names;
    QVariantList values;
    // Only the flagged columns are written; columns never set keep their stored values, or the
    // table's defaults for a new row.
    for (int i = 0; i < m_current.count(); ++i) {
        if (m_modified[i]) {
            names << QuoteName(m_db, m_current.fieldName(i));
            values << m_current.value(i);
        }
    }
    if (m_state == CursorState::Insert) {
        // A server tells the new row's number only when asked for it.
        const QString returning = m_db.isServer() ? QStringLiteral(" RETURNING rowid") : QString();
        // A new row with no column set is inserted with the table's defaults.
        QSqlQuery q = names.isEmpty()
                          ? m_db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES%2").arg(table, returning))
                          : m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                                          .arg(table, names.join(QStringLiteral(", ")),
                                               QStringList(names.size(), QStringLiteral("?"))
                                                   .join(QStringLiteral(", ")),
                                               returning),
                                      values);
        // On a server the row id is taken from RETURNING and is -1 if no row came back; otherwise
        // it is taken from lastInsertId.
        m_currentRowId = m_db.isServer() ? (q.next() ? q.value(0).toLongLong() : -1) : q.lastInsertId().toLongLong();
        // False here only means the key did not move the row; where a new row lands is worked out
        // in reloadAfterWrite.
        return false;
    }
    // An edit that changed nothing writes nothing.
    if (names.isEmpty())
        return false;
    values << m_currentRowId;
    // The join fills in every "= ?" but the last, which the format supplies. Columns A and B give
    // SET A = ?, B = ?, and the row id is bound last.
    m_db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(table, names.join(QStringLiteral(" = ?, "))),
              values);
    // A table keyed by one integer column keeps the key as its row id, so
    // changing the key moves the row.
    if (m_rowIdAlias >= 0 && m_modified[m_rowIdAlias]) {
        m_currentRowId = m_current.value(m_rowIdAlias).toLongLong();
        return true;
    }
    return false;
}

void TableCursor::reloadAfterWrite(qint64 rowId, int fallbackPos, bool moved)
{
    const bool inserted = m_state == CursorState::Insert;
    // The whole list is reloaded when the row's place may have changed: its key moved it, an order
    // is set, or the filter may now hide or show it.
    if (moved || !m_orderBy.isEmpty() || m_filtered) {
        loadTableRowIds();
    } else if (inserted) {
        // Natural order is row id order, so the new id slots straight in.
        m_rowIds.insert(std::lower_bound(m_rowIds.begin(), m_rowIds.end(), rowId), rowId);
        m_posIndexStale = true;
    }
    int pos = positionOfRowId(rowId);
    // A row that cannot be found, for example one the filter now hides, leaves the cursor at the
    // fallback position.
    if (pos < 0)
        pos = fallbackPos;
    moveTo(pos);
    m_bof = m_eof = isEmpty();
}

bool TableCursor::post()
{
    requireOpen();
    if (!isEditing())
        return true;
    // A refused post leaves the row in Edit or Insert with its values kept.
    if (m_beforePost && !m_beforePost(*this))
        return false;
    // A new row had no position of its own, so the fallback is the position the insert started
    // from.
    const int fallback = m_state == CursorState::Insert ? m_insertFrom : m_pos;
    const bool moved = writeRow();
    reloadAfterWrite(m_currentRowId, fallback, moved);
    m_modified.assign(m_current.count(), false);
    setState(CursorState::Browse);
    announceRecord();
    emit afterPost();
    return true;
}

void TableCursor::cancel()
{
    if (!isEditing())
        return;
    // moveTo reads the row from the store again, throwing away the edited values.
    moveTo(m_state == CursorState::Insert ? m_insertFrom : m_pos);
    m_modified.assign(m_current.count(), false);
    setState(CursorState::Browse);
    announceRecord();
    emit afterCancel();
}

void TableCursor::deleteRecord()
{
    requireWritable();
    // Deleting an unsaved new row only discards it.
    if (m_state == CursorState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw StoreError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QuoteName(m_db, m_table)), {m_currentRowId});
    const int pos = m_pos;
    // The id is dropped from the list without a reload. moveTo then lands on the following row, or
    // on the new last row: deleting position 4 of 5 leaves 4 rows and clamps to 3.
    m_rowIds.erase(m_rowIds.begin() + pos);
    m_posIndexStale = true;
    m_modified.assign(m_current.count(), false);
    setState(CursorState::Browse);
    moveTo(pos);
    announceRecord();
}

void TableCursor::addCalcField(const QString &name, CalcFunction calc)
{
    // A name already present, in any case, has its function replaced in place, keeping its place
    // in fieldNames.
    for (CalcField &c : m_calcs) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            c.calc = std::move(calc);
            return;
        }
    }
    m_calcs.push_back({name, std::move(calc)});
}

void TableCursor::setRecordFilter(RecordFilter filter)
{
    m_filter = std::move(filter);
    // A new filter takes effect at once only while the cursor is open and filtering.
    if (isOpen() && m_filtered)
        refresh();
}

void TableCursor::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    // If the pending edit cannot be posted, the filter stays as it was.
    if (isOpen() && !checkBrowseMode())
        return;
    m_filtered = on;
    if (isOpen())
        refresh();
}

void TableCursor::disableControls()
{
    ++m_disabled;
}

void TableCursor::enableControls()
{
    // An enable with nothing disabled is ignored. Only the outermost enable releases what was held
    // back.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_heldRecordChange) {
        m_heldRecordChange = false;
        // Any held field changes are folded into this single record change.
        emit recordChanged();
    }
}

void TableCursor::announceRecord()
{
    // While controls are disabled, a change is only recorded, to be announced once by
    // enableControls.
    if (m_disabled > 0)
        m_heldRecordChange = true;
    else
        emit recordChanged();
}

void TableCursor::announceField(const QString &name)
{
    if (m_disabled > 0)
        m_heldRecordChange = true;
    else
        emit fieldChanged(name);
}

TableCursor::CalcFunction CountTypeCalc(CountTypeFlavour flavour)
{
    // Both functions read Type from the current row on every call, so the text follows moves and
    // edits.
    if (flavour == CountTypeFlavour::Catalogue)
        return [](const TableCursor &c) -> QVariant { return CatalogueCountTypeText(c.text(QStringLiteral("Type"))); };
    return [](const TableCursor &c) -> QVariant { return EditorCountTypeText(c.text(QStringLiteral("Type"))); };
}

TableCursor::CalcFunction StatusCalc()
{
    return [](const TableCursor &c) -> QVariant { return StatusText(c.text(QStringLiteral("Status"))); };
}

TableCursor::CalcFunction ComplexityLongCalc()
{
    return [](const TableCursor &c) -> QVariant { return ComplexityText(c.text(QStringLiteral("Complexity"))); };
}

void AddCountCalcFields(TableCursor &cursor, CountTypeFlavour flavour)
{
    // The computed columns of a count cursor: its type text in the given wording, and its status
    // text.
    cursor.addCalcField(QStringLiteral("TypeValue"), CountTypeCalc(flavour));
    cursor.addCalcField(QStringLiteral("StatusValue"), StatusCalc());
}

void AddComplexityCalcField(TableCursor &cursor)
{
    // The computed column of a transaction or file cursor: the long wording of its complexity.
    cursor.addCalcField(QStringLiteral("ComplexityLong"), ComplexityLongCalc());
}

} // namespace qm
