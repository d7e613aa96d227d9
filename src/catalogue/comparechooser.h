#pragma once

class QWidget;

namespace qm {

class Database;

// Asks for the count to compare the selected one with: the catalogue's
// counts in their family tree, the one it derives from chosen first.
// Returns the chosen count's Id, or 0 when cancelled.
int ChooseCountToCompare(QWidget *parent, Database &db, int selectedId);

} // namespace qm
