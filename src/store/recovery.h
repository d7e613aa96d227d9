#pragma once

// Unsaved work left in the working tables by a program that ended with a
// count open (a crash, a kill, a power cut). The editor empties the working
// tables when it closes, so rows found there at the next start were never
// closed; they are offered back unless they hold nothing the saved count
// does not.

#include <QString>

#include <optional>

namespace qm {

class Database;

struct UnsavedWork
{
    int countId = 0;
    qint64 externalId = 0;
    // The saved count's name, or the working one's for a count never saved.
    QString description;
    // A new or imported count, never saved: nothing of it is in the catalogue.
    bool neverSaved = false;
};

// The count the working tables hold, when its rows differ from the saved
// count's (or it was never saved); nothing otherwise. Read only.
std::optional<UnsavedWork> FindUnsavedWork(Database &db);

// "Recover unsaved changes to C00000012 'Payroll'?"
QString RecoverQuestion(const UnsavedWork &work);

// Empties the four working tables, in one transaction.
void ClearWorkingTables(Database &db);

} // namespace qm
