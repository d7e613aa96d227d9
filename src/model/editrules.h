#pragma once

// The rules that decide what an edit of the count's transactions may do:
// which sides of links each type has and which links a type change takes
// away, when a type change or a delete is refused, and where a paste or a
// drop puts a subtree. They work on tags, types and keys; the editor reads
// them from its widgets and shows the outcome.

#include "model/nodeinfo.h"

#include <QString>
#include <QStringList>

namespace qm {

class Database;

namespace text {
inline const QString GroupHasChildren = QStringLiteral("Change Invalid - Group Has Children ");
inline const QString DeleteChildrenFirst = QStringLiteral("Delete Children First");
inline const QString HiddenChildren = QStringLiteral("Cannot Delete - Selected Item has Children");
inline const QString CopyIntoOwnGroup = QStringLiteral("Cannot copy the Group to one of its children");
inline const QString MoveIntoOwnGroup = QStringLiteral("Cannot move the Group to one of its children");
} // namespace text

// The sides of links a transaction type has: an input reads, an output
// writes, an inquiry (and any type not known) does both, a group neither.
struct TransSides
{
    bool input = false;
    bool output = false;
};
TransSides SidesOfTransType(const QString &type);

// The links a type change takes away: those of the sides the new type
// lacks, when the type changed at all.
enum class DroppedLinks { None, Input, Output, Both };
DroppedLinks LinksDroppedByTypeChange(const QString &oldType, const QString &newType);
// Removes them from the working table; returns the number of link rows gone.
int DropLinksNotFitting(Database &db, int countId, int tag, const QString &oldType, const QString &newType);

// Why a stored group may not take newType: it still owns rows (a filter may
// hide them). Empty when the change is allowed.
QString TransTypeChangeRefusal(Database &db, int countId, int tag, const QString &storedType,
                               const QString &newType);
// Why a transaction may not be deleted: children shown under it, or rows a
// filter hides. Empty when it may go.
QString TransDeleteRefusal(Database &db, int countId, int tag, int shownChildren);

// A paste or drop of the subtree at sourceKey onto targetKey, whose owners
// up to the top level are targetOwnerKeys.
enum class PasteCheck {
    Allowed,
    Nothing,      // onto itself: no change, no message
    IntoOwnGroup, // onto one of its own rows: refused
};
PasteCheck CheckPaste(const QString &sourceKey, const QString &targetKey, const QStringList &targetOwnerKeys);
// The owner a pasted subtree gets: the target when it is a group, else the
// target's owner (0 at the top level).
int PasteOwner(const TNodeInfo &target);

} // namespace qm
