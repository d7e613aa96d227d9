#pragma once

// Two readings of a count beside its detailed figures, both read-only:
// the early sizing estimates the published early-counting methods would
// have given from its files and transactions, and an audit of the count
// against the counting practice. Either reads the open count's working
// tables or a saved count.

#include "model/counttree.h"

#include <QList>
#include <QString>

namespace qm {

class Database;

// The number of each function type among the items a count's detailed
// total takes (added, changed or deleted; unchanged items count nothing).
struct EarlySizePart
{
    int ilf = 0, eif = 0, ei = 0, eo = 0, eq = 0;

    // 35 per internal logical file, 15 per external interface file.
    qint64 indicative() const;
    // Files rated Low, transactions Average, at the ordinary weights.
    qint64 estimated() const;
    void add(const EarlySizePart &other);
};

struct EarlySizing
{
    bool enhancement = false;
    EarlySizePart addedChanged; // added and changed items
    EarlySizePart deleted;
    EarlySizePart total() const;
    // The detailed unadjusted figures of the same parts.
    qint64 detailedAddedChanged = 0;
    qint64 detailedDeleted = 0;
    qint64 detailed() const { return detailedAddedChanged + detailedDeleted; }
    // The detailed unadjusted total over each estimate; 0 when the
    // estimate is 0.
    double indicativeRatio() const;
    double estimatedRatio() const;
};

EarlySizing ComputeEarlySizing(Database &db, int countId, CountTables tables);
// An estimate as the count page and the report show it: "100", or an
// enhancement's parts, "0 + 70 = 70".
QString EarlySizingFigure(const EarlySizing &sizing, qint64 (EarlySizePart::*estimate)() const);
// A ratio to two decimals, "-" when there is none.
QString EarlySizingRatio(double ratio);

enum class AuditSeverity { Warning, Note };

struct AuditRule
{
    QString id;   // "QA01"...
    AuditSeverity severity = AuditSeverity::Warning;
    QString title; // the rule in a few words
};

// Every rule, in the order of their ids.
const QList<AuditRule> &AuditRules();

struct AuditFinding
{
    QString rule;
    AuditSeverity severity = AuditSeverity::Warning;
    QString text;
    bool file = false; // the item is a file, else a transaction or group
    qint64 tag = 0;
};

// The findings, by rule and then in the order of the items' names. The
// count is not changed.
QList<AuditFinding> AuditCount(Database &db, int countId, CountTables tables);
QString AuditSeverityText(AuditSeverity severity); // "warning", "note"

} // namespace qm
