#pragma once

#include <QString>

namespace qm {

// What a node of a tree knows of its record.
struct TNodeInfo
{
    QString key;
    QString parentKey;   // empty in flat lists
    QString type;        // one character each
    QString type2;
    QString type3;
    qint64 value = 0;    // own value plus, with ripple, the descendants' values
    QString name;
    bool uncommitted = false; // the placeholder of a row being inserted
};

// The fields a tree reads and how it treats them.
struct TreeConfig
{
    QString fieldId;
    QString fieldParentId; // empty: a flat list
    QString fieldName;
    QString fieldVal;
    QString fieldType;
    QString fieldType2;
    QString fieldType3;
    QString nullVal;       // change type whose items count nothing
    bool ripple = false;   // values add up into every ancestor, not only the owner
    bool filterOn = false; // only owners that items need are added
    bool valShow = false;  // node texts carry the value
    QString units;
};

// One record as the tree reads it, whatever source it came from.
struct TreeSourceRow
{
    QString key;
    QString parentKey;
    QString name;
    QString type;
    QString type2;
    QString type3;
    double val = 0.0;
};

// The text a node shows and is ordered by: the name, with the value and its
// units when values are shown.
QString NodeText(const TNodeInfo &info, bool valShow, const QString &units);

} // namespace qm
