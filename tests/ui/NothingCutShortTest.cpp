#include "app/Program.h"
#include "app/u_wMenuWMS.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_mLogin.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_mFilterDs.h"
#include "ui_u_wVeziScanari.h"
#include "ui_u_wDocumenteWMS.h"
#include "ui_u_wMenuWMS.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace wms;

namespace {

QString nameOf(const QWidget *w) { return w->window()->objectName() + QLatin1Char('.') + w->objectName(); }

// What a line edit has inside its frame.
QRect lineEditContents(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
}

// The width a line edit has for its text: inside its frame, its text margins
// and the 2 pixels QLineEdit keeps on each side.
int lineEditRoom(const QLineEdit *edit)
{
    return lineEditContents(edit).marginsRemoved(edit->textMargins()).width() - 2 * 2;
}

// Edits whose text draws nothing inside them: a text there but not shown,
// as a date picker's field showed under Wine.
QStringList blankEdits(QWidget *window)
{
    QStringList blank;
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (!edit->isVisible() || edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
            continue;
        const QImage image = edit->grab(lineEditContents(edit).adjusted(1, 1, -1, -1)).toImage();
        const int base = edit->palette().color(QPalette::Base).lightness();
        const int text = edit->palette().color(QPalette::Text).lightness();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = 2 * std::abs(image.pixelColor(x, y).lightness() - base) > std::abs(text - base);
        if (!drawn)
            blank << QStringLiteral("%1 \"%2\" shows blank").arg(nameOf(edit), edit->text());
    }
    return blank;
}

QStyleOptionButton buttonOption(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return option;
}

// The text a control shows and the width it has for it; no text when there is nothing to check.
struct Shown {
    QString text;
    int advance = 0;
    int room = 0;
};

Shown shownText(QWidget *w)
{
    const QFontMetrics fm = w->fontMetrics();
    auto shown = [&](const QString &text, int room) {
        return Shown{text, fm.size(Qt::TextShowMnemonic, text).width(), room};
    };
    QStyle *style = w->style();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // A text that changes while the program runs may wrap into the
        // label's height, or at the least be whole in its tooltip.
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        if (label->wordWrap() && label->heightForWidth(label->width()) <= label->height()) {
            int widestWord = 0;
            for (const QString &word : label->text().split(QLatin1Char(' ')))
                widestWord = std::max(widestWord, fm.horizontalAdvance(word));
            return Shown{label->text(), widestWord, room};
        }
        if (!label->toolTip().isEmpty() && label->toolTip() == label->text())
            return {};
        return shown(label->text(), room);
    }
    if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        const QStyleOptionButton option = buttonOption(radio);
        return shown(radio->text(), style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width());
    }
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        const QStyleOptionButton option = buttonOption(check);
        return shown(check->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width());
    }
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        // The style's padding around a button's text; an option without text
        // leaves out the least width some styles give every button with one.
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const int padding = style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), button).width();
        return shown(button->text(), button->width() - padding);
    }
    if (auto *date = qobject_cast<QDateEdit *>(w)) { // the text goes in the edit field beside the picker button
        const QLineEdit *field = date->findChild<QLineEdit *>();
        return shown(date->text(), lineEditRoom(field));
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (edit->echoMode() != QLineEdit::Normal)
            return {};
        return shown(edit->text().isEmpty() ? edit->placeholderText() : edit->text(), lineEditRoom(edit));
    }
    if (auto *box = qobject_cast<QGroupBox *>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        return shown(box->title(), box->width() - 2 * title.left());
    }
    return {};
}

// Widgets whose children are laid out by the window's designer, not parts of a control.
bool isContainer(const QWidget *w)
{
    return w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox *>(w) || qobject_cast<const QSplitter *>(w);
}

// What a user sees cut short in a window: a text wider than its room, a
// control over another or past the edge of what holds it, a grid header
// narrower than its title.
QStringList cutShort(QWidget *window)
{
    QStringList faults;
    std::function<void(QWidget *)> walk = [&](QWidget *parent) {
        QList<QWidget *> shown;
        for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && w->isVisible())
                shown << w;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QWidget *w = shown[i];
            const Shown text = shownText(w);
            if (!text.text.isEmpty() && text.advance > text.room)
                faults << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(nameOf(w), text.text).arg(text.advance).arg(text.room);
            // The tails of g, p, y and _ hang below the baseline: a label one line high needs them too.
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty() && !label->wordWrap()) {
                const QFontMetrics fm = label->fontMetrics();
                const int height = label->contentsRect().height() - 2 * label->margin();
                if (fm.ascent() + fm.descent() > height)
                    faults << QStringLiteral("%1 \"%2\" needs %3 px high, has %4")
                                  .arg(nameOf(w), label->text()).arg(fm.ascent() + fm.descent()).arg(height);
            }
            if (!parent->rect().contains(w->geometry()))
                faults << QStringLiteral("%1 runs past the edge of %2").arg(nameOf(w), parent->objectName());
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                // Boxes drawn touching, a pixel or two into each other, as some are designed.
                const QRect shared = w->geometry().intersected(shown[j]->geometry());
                if (shared.width() > 2 && shared.height() > 2)
                    faults << QStringLiteral("%1 overlaps %2").arg(nameOf(w), shown[j]->objectName());
            }
            if (auto *grid = qobject_cast<QTableView *>(w)) {
                const QHeaderView *header = grid->horizontalHeader();
                const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                QFont bold = header->font(); // a row is selected: every column is highlighted, its title bold
                bold.setBold(true);
                for (int column = 0; column < header->count(); ++column) {
                    if (header->isSectionHidden(column))
                        continue;
                    const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
                    const int advance = QFontMetrics(bold).horizontalAdvance(title);
                    if (advance + 2 * margin > header->sectionSize(column))
                        faults << QStringLiteral("%1 header \"%2\" needs %3 px, has %4")
                                      .arg(nameOf(grid), title).arg(advance + 2 * margin).arg(header->sectionSize(column));
                }
            }
            if (isContainer(w))
                walk(w);
        }
    };
    walk(window);
    return faults;
}

// The application's font scaled, and the store keepers' locale, for as long
// as it lives; made before the windows, which take their fonts and date
// formats when made.
struct ScaledFontAndLocale {
    explicit ScaledFontAndLocale(double scale)
    {
        QFont font = platformFont;
        font.setPointSizeF(font.pointSizeF() * scale);
        QApplication::setFont(font);
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    }
    ~ScaledFontAndLocale()
    {
        QApplication::setFont(platformFont);
        QLocale::setDefault(QLocale::system());
    }

    const QFont platformFont = QApplication::font();
};

// Every window over a company with rows to show, at the platform's font
// and at one half larger, as a user with a larger system font has it.
class NothingCutShortTest : public ::testing::TestWithParam<double>,
                            protected ScaledFontAndLocale,
                            protected ScratchProgram,
                            protected ProgramWindows {
protected:
    NothingCutShortTest()
        : ScaledFontAndLocale(GetParam()),
          ScratchProgram(QStringLiteral("tools/filter.sql"), QDateTime(QDate(2021, 12, 15), QTime(9, 0))),
          ProgramWindows(program)
    {
        for (const QString &name : TmLogin::soundFiles) {
            QFile sound(home.filePath(name));
            sound.open(QIODevice::WriteOnly);
            sound.write("ID3");
        }
        testServices().home = home.path();
    }

    // The filter dialog over the document list, on one of its columns.
    QWidget *filterOn(const char *column)
    {
        QComboBox *combo = filter.form().ComboBoxFilter;
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(column)));
        return &filter;
    }

    QTemporaryDir home;
};

} // namespace

TEST_P(NothingCutShortTest, EveryWindowShowsItsTextsWhole)
{
    // Each step brings a window up as a user would, after the steps before it.
    const std::vector<std::pair<const char *, std::function<QWidget *()>>> windows{
        {"menu", [&] { menu.show(); return &menu; }},
        {"login", [&] { QTest::mouseClick(menu.form().ButtonLogin, Qt::LeftButton); return &login; }},
        {"menu after the login", [&] { login.done(TmLogin::mrOk); return &menu; }},
        {"document browser", [&] {
             QTest::mouseClick(menu.form().Button1, Qt::LeftButton);
             browser.form().DateEdit1->setDate(QDate(2021, 9, 1));
             QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
             return &browser;
         }},
        {"filter on a date", [&] {
             QTest::mouseClick(browser.form().ButtonFilter, Qt::LeftButton);
             QApplication::setActiveWindow(&filter); // the user goes to it
             return filterOn("data_doc");
         }},
        {"filter on a Boolean", [&] { return filterOn("are_scanari"); }},
        {"filter on a text", [&] { return filterOn("partener"); }},
        {"document browser under a long filter", [&] { // its filter line: whole in its tooltip
             filter.form().EditFilter->setText(QStringLiteral("SOCIETATEA COMERCIALA DE DISTRIBUTIE ALIMENTARA NORD"));
             return &browser;
         }},
        {"scan viewer", [&] {
             filter.form().EditFilter->clear(); // all the documents again
             filter.hide();
             browser.form().Grid1->setCurrentIndex(browser.form().Grid1->model()->index(1, 0)); // AVZ_C 1, scanned
             QTest::mouseClick(browser.form().ButtonVeziScanari, Qt::LeftButton);
             return &viewer;
         }},
        {"export window", [&] {
             QTest::mouseClick(viewer.form().ButtonExportScan, Qt::LeftButton);
             return &exporter;
         }},
        {"delivery analysis before a search", [&] {
             exporter.hide();
             viewer.reject();
             QTest::mouseClick(browser.form().ButtonAnalizaLivrari, Qt::LeftButton);
             return &analysis;
         }},
        {"delivery analysis", [&] {
             analysis.form().DateEditDataIncep->setDate(QDate(2021, 9, 1));
             QTest::mouseClick(analysis.form().Button1, Qt::LeftButton);
             return &analysis;
         }},
    };
    for (const auto &[what, bringUp] : windows) {
        QWidget *window = bringUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << what;
        EXPECT_TRUE(testServices().errors.isEmpty()) << what << ": " << testServices().errors.join(' ').toStdString();
        const QStringList faults = cutShort(window) + blankEdits(window);
        EXPECT_TRUE(faults.isEmpty()) << what << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    EXPECT_GT(browser.dsDocPoz.recordCount(), 0);
    EXPECT_GT(viewer.dsDocPozMarfaTM.recordCount(), 0);
    EXPECT_GT(analysis.dsAnalizaLivrari.recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, NothingCutShortTest, ::testing::Values(1.0, 1.5),
                         [](const auto &info) { return info.param == 1.0 ? "PlatformFont" : "OneAndAHalfTimesLarger"; });
