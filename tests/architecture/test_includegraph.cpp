// Every #include under src/ against the include matrix of
// docs/architecture.md, read from the document itself so the two cannot
// drift apart.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Folder (relative to src/) -> the folders it may include besides itself.
using Matrix = QHash<QString, QSet<QString>>;

// The rows of the table headed "| Folder | May include |".
Matrix ReadMatrix(const QString &markdown, QStringList &problems)
{
    // Captures the text between a pair of backquotes, which picks the folder from a row's first
    // cell and each allowed folder from its second.
    static const QRegularExpression name(QStringLiteral("`([^`]+)`"));
    Matrix matrix;
    bool inTable = false;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!inTable) {
            // Every line up to and including the header is skipped, and only the first table with
            // that header is read.
            inTable = line.startsWith(QLatin1String("| Folder | May include |"));
            continue;
        }
        // The first line that does not start with a pipe ends the table, so anything after it,
        // even another table, is ignored.
        if (!line.startsWith(QLatin1Char('|')))
            break;
        if (line.startsWith(QLatin1String("|---")))
            continue;
        // A good row such as "| `store` | `counting` |" splits into four parts: empty, folder
        // cell, allowed cell, empty. Any other count, a folder cell without backquotes, or a
        // repeated folder is reported and the row is dropped.
        const QStringList cells = line.split(QLatin1Char('|'));
        const auto folder = name.match(cells.value(1));
        if (cells.size() != 4 || !folder.hasMatch() || matrix.contains(folder.captured(1))) {
            // i + 1 is the one-based line within the whole markdown text, not within the table.
            problems << QStringLiteral("matrix line %1 is no row of its own: %2").arg(i + 1).arg(line);
            continue;
        }
        // operator[] creates the entry, so a folder with an empty allowed cell still gets a row
        // with an empty set.
        QSet<QString> &allowed = matrix[folder.captured(1)];
        for (auto it = name.globalMatch(cells[2]); it.hasNext();)
            allowed.insert(it.next().captured(1));
    }
    // A missing table and a table with no usable rows both end here.
    if (matrix.isEmpty())
        problems << QStringLiteral("no table headed \"| Folder | May include |\"");
    return matrix;
}

// The matrix folder a path (relative to src/) lies in: the longest row that
// is the path's folder or one of its parents, so interchange/ui/x.h belongs
// to interchange/ui and not to interchange.
QString FolderOf(const Matrix &matrix, const QString &path)
{
    QString best;
    // The key plus a slash must be a prefix, so interchange does not match interchangex/a.h and a
    // file directly in src/ matches no row. Hash order does not matter, because two distinct
    // matching keys never have the same length.
    for (auto it = matrix.cbegin(); it != matrix.cend(); ++it)
        if (path.startsWith(it.key() + QLatin1Char('/')) && it.key().size() > best.size())
            best = it.key();
    return best;
}

QStringList Violations(const QString &srcRoot, const Matrix &matrix)
{
    // Group 1 is the opening delimiter and group 2 the header path. Whitespace is allowed before
    // and after #, as in "  #  include".
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    QSet<QString> topFolders;
    for (auto it = matrix.cbegin(); it != matrix.cend(); ++it)
        topFolders.insert(it.key().section(QLatin1Char('/'), 0, 0));
    QStringList found;
    const QDir root(srcRoot);
    QDirIterator files(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // Paths are made relative to srcRoot so they compare with matrix keys, and the "src/"
        // prefix is used only in messages.
        const QString file = root.relativeFilePath(files.next());
        const QString where = QStringLiteral("src/") + file;
        const QString from = FolderOf(matrix, file);
        // A file outside every row is reported once, and its includes are not checked.
        if (from.isEmpty()) {
            found << QStringLiteral("%1: its folder has no row in the include matrix").arg(where);
            continue;
        }
        QFile source(files.filePath());
        if (!source.open(QIODevice::ReadOnly)) {
            found << QStringLiteral("%1: cannot be read").arg(where);
            continue;
        }
        const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const auto m = include.match(lines[i]);
            const QString header = m.captured(2);
            // A bare name is the including file's own folder; an angle
            // bracket names a system header unless it starts with a folder.
            if (!m.hasMatch() || !header.contains(QLatin1Char('/'))
                || (m.captured(1) == QLatin1String("<") && !topFolders.contains(header.section(QLatin1Char('/'), 0, 0))))
                continue;
            // The target folder uses the same longest-row rule, so "interchange/ui/f.h" lands in
            // interchange/ui. A file in interchange may include it only if interchange's row lists
            // interchange/ui.
            const QString to = FolderOf(matrix, header);
            // An include within the same folder passes without any matrix entry, while every other
            // target must be listed in the including folder's row.
            if (to.isEmpty())
                found << QStringLiteral("%1:%2: includes %3, which lies in no folder of the include matrix")
                             .arg(where).arg(i + 1).arg(header);
            else if (to != from && !matrix[from].contains(to))
                found << QStringLiteral("%1:%2: %3 may not include %4 (%5)").arg(where).arg(i + 1).arg(from, to, header);
        }
    }
    // Sorting makes the report independent of directory iteration order.
    found.sort();
    return found;
}

} // namespace

class TestIncludeGraph : public QObject
{
    Q_OBJECT

private slots:
    // QM_SOURCE_DIR is a string-literal macro joined to the relative paths at compile time.
    void sourcesFollowTheMatrix()
    {
        QFile doc(QStringLiteral(QM_SOURCE_DIR "/docs/architecture.md"));
        QVERIFY2(doc.open(QIODevice::ReadOnly), qPrintable(doc.fileName()));
        QStringList problems;
        const Matrix matrix = ReadMatrix(QString::fromUtf8(doc.readAll()), problems);
        // Table problems and include violations are reported together in one failure message.
        problems << Violations(QStringLiteral(QM_SOURCE_DIR "/src"), matrix);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The checker itself, on a small tree: each row one file with one
    // include on its second line.
    void checkerFinds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("directive");
        QTest::addColumn<QString>("expected"); // the violation, empty when allowed

        QTest::newRow("allowed") << "store/a.cpp" << "#include \"counting/c.h\"" << "";
        QTest::newRow("own folder") << "views/a.cpp" << "#include \"views/b.h\"" << "";
        QTest::newRow("bare name") << "views/a.cpp" << "#include \"b.h\"" << "";
        QTest::newRow("system header") << "store/a.cpp" << "#include <QtCore/QString>" << "";
        // interchange/ui lists interchange, so this subfolder may include its parent. The "parent
        // down to its subfolder" row fails because interchange's row lacks interchange/ui.
        QTest::newRow("subfolder up to its parent") << "interchange/ui/f.cpp" << "#include \"interchange/a.h\""
                                                    << "";
        QTest::newRow("upwards") << "store/a.cpp" << "#include \"views/b.h\""
                                 << "src/store/a.cpp:2: store may not include views (views/b.h)";
        // counting's row is empty, so it may include only its own folder.
        QTest::newRow("not below at all") << "counting/a.h" << "#include \"store/s.h\""
                                          << "src/counting/a.h:2: counting may not include store (store/s.h)";
        QTest::newRow("spaced directive") << "store/a.cpp" << "  #  include \"views/b.h\""
                                          << "src/store/a.cpp:2: store may not include views (views/b.h)";
        // Angle brackets still count as a project include when the first segment is a top folder
        // of the matrix.
        QTest::newRow("angle brackets") << "store/a.cpp" << "#include <views/b.h>"
                                        << "src/store/a.cpp:2: store may not include views (views/b.h)";
        QTest::newRow("parent down to its subfolder")
            << "interchange/a.cpp" << "#include \"interchange/ui/f.h\""
            << "src/interchange/a.cpp:2: interchange may not include interchange/ui (interchange/ui/f.h)";
        // support is no folder of the matrix, and because it is quoted it is reported instead of
        // skipped.
        QTest::newRow("unknown header folder")
            << "store/a.cpp" << "#include \"support/x.h\""
            << "src/store/a.cpp:2: includes support/x.h, which lies in no folder of the include matrix";
        // This message carries no line number because the file's includes are never read.
        QTest::newRow("folder without a row") << "newlayer/a.cpp" << "#include \"store/s.h\""
                                              << "src/newlayer/a.cpp: its folder has no row in the include matrix";
    }

    void checkerFinds()
    {
        QFETCH(QString, file);
        QFETCH(QString, directive);
        QFETCH(QString, expected);
        // Five rows between prose lines, including an empty allowed cell for counting, so the
        // header skip, separator row and end of table are all exercised.
        const QString markdown = QStringLiteral("text\n\n| Folder | May include |\n|---|---|\n"
                                                "| `counting` | |\n| `store` | `counting` |\n"
                                                "| `views` | `store`, `counting` |\n| `interchange` | `store` |\n"
                                                "| `interchange/ui` | `interchange`, `views` |\n\nmore text\n");
        QStringList problems;
        const Matrix matrix = ReadMatrix(markdown, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(matrix.size(), 5);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file is placed under src/ in a fresh temporary folder so its relative path matches
        // the row's file column.
        const QString path = dir.filePath(QStringLiteral("src/") + file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile source(path);
        QVERIFY(source.open(QIODevice::WriteOnly));
        // The directive sits on the second line, which gives the :2 in every expected message.
        source.write(QStringLiteral("// first line\n%1\n").arg(directive).toUtf8());
        source.close();
        // Only the temporary src is scanned, so the one written file is the only source checked.
        QCOMPARE(Violations(dir.filePath(QStringLiteral("src")), matrix),
                 expected.isEmpty() ? QStringList() : QStringList{expected});
    }
};

// A GUI-less main is enough, since only files and strings are checked.
QTEST_GUILESS_MAIN(TestIncludeGraph)
#include "test_includegraph.moc"
