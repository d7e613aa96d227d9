/*
 * Holds the rules for editing transactions: which link sides a type has and which links a type
 * change drops, when a type change or a delete is refused, and where a paste goes. Most of the
 * functions only compare types and keys, and types are trimmed before they are compared.
 * DropLinksNotFitting, TransTypeChangeRefusal and TransDeleteRefusal also reach the database, to
 * delete links or to count child rows.
 */
#include "model/editrules.h"

#include "counting/codes.h"
#include "store/countedits.h"

namespace qm {

TransSides SidesOfTransType(const QString &type)
{
    const QString t = type.trimmed();
    if (t == code::TransGroup)
        return {false, false};
    // The input type gives {true, false}, the output type {false, true}, and any other type gives
    // both.
    return {t != code::TransOutput, t != code::TransInput};
}

DroppedLinks LinksDroppedByTypeChange(const QString &oldType, const QString &newType)
{
    // An unchanged type, after trimming, drops nothing, even when it lacks a side.
    if (oldType.trimmed() == newType.trimmed())
        return DroppedLinks::None;
    const TransSides sides = SidesOfTransType(newType);
    if (!sides.input && !sides.output)
        return DroppedLinks::Both;
    if (!sides.input)
        return DroppedLinks::Input;
    if (!sides.output)
        return DroppedLinks::Output;
    return DroppedLinks::None;
}

int DropLinksNotFitting(Database &db, int countId, int tag, const QString &oldType, const QString &newType)
{
    switch (LinksDroppedByTypeChange(oldType, newType)) {
    case DroppedLinks::None:
        return 0;
    case DroppedLinks::Input:
        return DeleteTransLinks(db, countId, tag, code::LinkInput);
    case DroppedLinks::Output:
        return DeleteTransLinks(db, countId, tag, code::LinkOutput);
    case DroppedLinks::Both:
        // Both sides go, so all of the transaction's links are deleted without a link-type filter.
        break;
    }
    return DeleteTransLinks(db, countId, tag);
}

QString TransTypeChangeRefusal(Database &db, int countId, int tag, const QString &storedType,
                               const QString &newType)
{
    // Only a stored group that is changed to a type other than group is checked.
    if (newType.trimmed() == code::TransGroup || storedType.trimmed() != code::TransGroup)
        return {};
    // Counts the rows in the table, not the rows shown.
    return CountChildRows(db, countId, tag) > 0 ? text::GroupHasChildren : QString();
}

QString TransDeleteRefusal(Database &db, int countId, int tag, int shownChildren)
{
    if (shownChildren > 0)
        return text::DeleteChildrenFirst;
    // Children a filter hides are still there.
    if (CountChildRows(db, countId, tag) > 0)
        return text::HiddenChildren;
    return {};
}

PasteCheck CheckPaste(const QString &sourceKey, const QString &targetKey, const QStringList &targetOwnerKeys)
{
    // Checked first, so a target that appears in its own owner list still gives Nothing.
    if (sourceKey == targetKey)
        return PasteCheck::Nothing;
    return targetOwnerKeys.contains(sourceKey) ? PasteCheck::IntoOwnGroup : PasteCheck::Allowed;
}

int PasteOwner(const TNodeInfo &target)
{
    // A key that does not convert to a number gives owner 0, the top level.
    if (target.type == code::TransGroup)
        return target.key.toInt();
    return target.parentKey.toInt();
}

} // namespace qm
