/*
 * Exercises the splash and about windows through a Qt Test object whose private slots run in
 * declaration order. A font check runs first, then the splash picture's pixels and the splash
 * window's geometry. The about box's layout is then checked for several picture sizes, and its
 * result for each way of closing it. Each slot whose name ends in _data fills rows that its test
 * function reads back with QFETCH. Every test builds its own window on the stack, so no window
 * state passes from one slot to the next.
 */
#include "app/aboutform.h"
#include "app/splashform.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QMessageBox>
#include <QtTest>

#include <functional>

using qm::Taboutform;
using qm::TSplashForm;

using CloseAction = std::function<void(Taboutform &)>;
// Registers the std::function type with Qt's meta-type system so it can serve as a QTest data
// column and be read back by QFETCH.
Q_DECLARE_METATYPE(CloseAction)

class TestShellWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, and a failed QVERIFY2 here stops the remaining tests from
    // running at all.
    void initTestCase()
    {
        // Without fonts every text paints as nothing and these checks would
        // pass on an empty picture.
        const QStringList families = QFontDatabase::families();
        QVERIFY2(!families.isEmpty(), "no fonts installed (install fonts-dejavu-core)");
        // QM_TEST_FONT is optional: when it is unset or empty the check is skipped, and otherwise
        // the named family must match one of the installed families exactly.
        const QString wanted = qEnvironmentVariable("QM_TEST_FONT");
        if (!wanted.isEmpty())
            QVERIFY2(families.contains(wanted), qPrintable(wanted + QStringLiteral(" is not installed")));
    }

    void splashPictureIsDrawn()
    {
        // The picture is checked on its own, without any window being shown, and it must be
        // exactly 328 x 245.
        const QImage picture = TSplashForm::SplashPicture().toImage();
        QCOMPARE(picture.size(), QSize(328, 245));
        // The title is light text on a dark ground: plenty of light pixels
        // where it stands, and a picture of many shades overall.
        int light = 0;
        // Distinct RGB values are collected so that a flat or nearly flat fill fails the
        // more-than-200-shades check.
        QSet<QRgb> shades;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                shades.insert(c.rgb());
                // Light pixels are counted only inside the box x 25..239, y 70..113, where the HSL
                // lightness (0..255) must be above 200.
                if (x >= 25 && x < 240 && y >= 70 && y < 114 && c.lightness() > 200)
                    ++light;
            }
        QVERIFY2(light > 400, qPrintable(QStringLiteral("title pixels: %1").arg(light)));
        QVERIFY(shades.size() > 200);
    }

    void splashWindowFitsPicture()
    {
        TSplashForm splash;
        // The window is 329 x 250, one pixel wider and five taller than the picture, which sits at
        // the top-left corner while the panel covers the whole client rect.
        splash.showAndPaint();
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.size(), QSize(329, 250));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.panel()->geometry(), splash.rect());
        QCOMPARE(splash.panel()->frameShape(), QFrame::Panel);
        QCOMPARE(splash.panel()->frameShadow(), QFrame::Sunken);
        QCOMPARE(splash.picture()->geometry(), QRect(0, 0, 328, 245));
        const QPoint screenCentre = splash.screen()->availableGeometry().center();
        // The centre may be up to 2 pixels off the centre of the screen's available area, counting
        // the x and y offsets together.
        QVERIFY((splash.geometry().center() - screenCentre).manhattanLength() <= 2);
    }

    void aboutLayout_data()
    {
        QTest::addColumn<QSize>("picture"); // empty: the program's own picture
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QSize>("box");

        // 329 x 246 panel, 369 wide, button 5 below the panel, 50 below the button.
        QTest::newRow("own picture") << QSize() << QRect(20, 20, 329, 246) << QRect(147, 271, 75, 25) << QSize(369, 346);
        // This row gives the default picture's size explicitly, so matching the "own picture" row
        // means the program's picture is 328 x 245 too.
        QTest::newRow("328x245") << QSize(328, 245) << QRect(20, 20, 329, 246) << QRect(147, 271, 75, 25) << QSize(369, 346);
        // Odd halves are truncated: 142 / 2 - 75 / 2 = 71 - 37.
        QTest::newRow("101x60") << QSize(101, 60) << QRect(20, 20, 102, 61) << QRect(34, 86, 75, 25) << QSize(142, 161);
        // The panel is the picture plus one pixel at (20, 20), and the width is the panel plus 40.
        // The 75 x 25 button is centred by integer halves, and the height is the button's bottom
        // plus 50. For 640 x 480 the panel is 641 x 481 and the width 681. The button's x is 340 -
        // 37 = 303, its top is 20 + 481 + 5 = 506, and the height is 506 + 25 + 50 = 581.
        QTest::newRow("640x480") << QSize(640, 480) << QRect(20, 20, 641, 481) << QRect(303, 506, 75, 25) << QSize(681, 581);
    }

    void aboutLayout()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, panel);
        QFETCH(QRect, button);
        QFETCH(QSize, box);

        Taboutform about;
        // The default-constructed QSize of the first row is invalid and keeps the about box's own
        // picture. Any other size installs a solid dark blue pixmap of that size before the window
        // is shown.
        if (picture.isValid()) {
            QPixmap pixmap(picture);
            pixmap.fill(Qt::darkBlue);
            about.setPicture(pixmap);
        }
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quillmark"));
        QCOMPARE(about.panelGeometry(), panel);
        QCOMPARE(about.buttonGeometry(), button);
        QCOMPARE(about.size(), box);
        QCOMPARE(about.minimumSize(), box);
        QCOMPARE(about.maximumSize(), box);
        // QRect::bottom() is the last pixel row, not one past it, so + 1 is needed to measure the
        // 5-pixel gap and the 50-pixel margin.
        QCOMPARE(about.buttonGeometry().top() - (about.panelGeometry().bottom() + 1), 5);
        QCOMPARE(about.height() - (about.buttonGeometry().bottom() + 1), 50);

        auto *label = about.findChild<QLabel *>(QStringLiteral("AboutPicture"));
        QVERIFY(label);
        // The label's pixmap is one pixel smaller than the panel each way, which is exactly the
        // picture size.
        QCOMPARE(label->pixmap().size(), panel.size() - QSize(1, 1));
        auto *ok = about.findChild<QPushButton *>(QStringLiteral("OKButton"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());

        // Version, licence and "About Qt" sit whole in the margin below the button.
        QLabel *facts = about.factsLabel();
        QVERIFY(facts->text().contains(QStringLiteral("Version ") + QStringLiteral(QM_VERSION)));
        QVERIFY(facts->text().contains(QStringLiteral("licence")));
        QVERIFY(facts->geometry().top() > about.buttonGeometry().bottom());
        QVERIFY(about.rect().contains(facts->geometry()));
        QVERIFY(facts->sizeHint().height() <= facts->height());
        // A narrow picture, as in the 101 x 60 row, gives a window narrower than the text's
        // preferred width. The width check therefore runs only for the own picture or pictures at
        // least 328 wide.
        if (!picture.isValid() || picture.width() >= 328)
            QVERIFY(facts->sizeHint().width() <= facts->width());
        QString aboutQtTitle;
        // The title is compared right after the emit, so the box must appear and be closed within
        // it. A zero-time timer queued before the emit fires in the event loop the box runs,
        // records its title and closes it.
        QTimer::singleShot(0, &about, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                aboutQtTitle = box->windowTitle();
                box->close();
            }
        });
        emit facts->linkActivated(QStringLiteral("qt"));
        QCOMPARE(aboutQtTitle, QStringLiteral("About Qt"));
    }

    void aboutAlwaysAnswersOk_data()
    {
        QTest::addColumn<CloseAction>("action");
        QTest::newRow("OK button") << CloseAction([](Taboutform &b) { QTest::mouseClick(b.okButton(), Qt::LeftButton); });
        QTest::newRow("Enter key") << CloseAction([](Taboutform &b) { QTest::keyClick(&b, Qt::Key_Return); });
        QTest::newRow("Escape key") << CloseAction([](Taboutform &b) { QTest::keyClick(&b, Qt::Key_Escape); });
        QTest::newRow("window closed") << CloseAction([](Taboutform &b) { b.close(); });
        // Even an explicit reject() must still come back as Accepted.
        QTest::newRow("rejected") << CloseAction([](Taboutform &b) { b.reject(); });
    }

    // ShowAbout blocks in an event loop, so each close action is queued as a zero-time timer that
    // fires inside it. Every route in the data rows must end with QDialog::Accepted and a hidden
    // dialog.
    void aboutAlwaysAnswersOk()
    {
        QFETCH(CloseAction, action);
        Taboutform about;
        bool timedOut = false;
        QTimer::singleShot(0, &about, [&] { action(about); });
        // Safety net: a box that ignores the action must not hang the test.
        QTimer::singleShot(5000, &about, [&] {
            timedOut = true;
            // Hiding the dialog lets ShowAbout return, and timedOut then fails the check below
            // instead of the run hanging.
            about.setVisible(false);
        });
        const int result = about.ShowAbout();
        QVERIFY(!timedOut);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
    }
};

// The full QTEST_MAIN is used because the widgets need a QApplication.
QTEST_MAIN(TestShellWindows)
#include "test_shellwindows.moc"
