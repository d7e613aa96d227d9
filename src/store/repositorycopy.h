#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qm {

class Database;

struct RepositoryCopyResult
{
    int counts = 0;
    // "old name -> new name" for each count renamed by a merge.
    QStringList renamed;
};

// Copies every saved count, with its transactions, files, links, family
// tree and figures, from one database to another (a folder's or a
// server's, either way), in one transaction of the target. A target that
// holds counts is refused unless merging: then the copies take new numbers
// after the target's own, keep their family tree among themselves, and a
// name the target already has gets a suffix " (2)", " (3)", ... The source
// is only read. progress(done, total) is called after each count.
// Replacing (a restore over a repository) empties the target first, in the
// same transaction, so it has either all its old counts or all the new.
enum class CopyMode { IntoEmpty, Merge, Replace };
RepositoryCopyResult CopyRepository(Database &from, Database &to, CopyMode mode,
                                    const std::function<void(int, int)> &progress = {});

// Opens a location (a folder or a postgresql:// server) as one end of a
// copy. A target folder without a database gets an empty one, made with
// the folder if need be, and an empty server database the repository's
// tables; a source must be a repository already. Throws AppError.
void OpenRepository(Database &db, const QString &location, bool target);

// A server's repository is archived as the database a folder would hold:
// its counts copied, as one snapshot, into a new database in stageFolder
// (an empty folder), which is then backed up as any folder's.
RepositoryCopyResult StageServerRepository(Database &server, const QString &stageFolder);
// The other way: the database an archive restored into stageFolder goes
// into a server's repository, replacing its counts or into an empty one.
RepositoryCopyResult UnstageIntoServer(const QString &stageFolder, Database &server, CopyMode mode);

} // namespace qm
