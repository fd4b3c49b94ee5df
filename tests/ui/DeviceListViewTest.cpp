// The device list's view, driven with real mouse and key events: what it reports (row clicks,
// header clicks, the row menu, copying), what it paints (the model's colours, never its own
// selection, readable text in any palette), its tooltips and descriptions, and the sort arrow.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/ui/DeviceListFixture.h"
#include "ui/DeviceListView.h"
#include "ui/RowColours.h"

namespace netvane::testing {
namespace {

using ui::DeviceListView;
using ui::DeviceTableModel;

// Records which sort arrow the header draws.
class ArrowProbe : public QProxyStyle {
public:
    ArrowProbe() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorHeaderArrow) {
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
                drawn.push_back({header->sortIndicator, header->rect});
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    struct Arrow {
        QStyleOptionHeader::SortIndicator indicator;
        QRect rect;
    };
    mutable std::vector<Arrow> drawn;
};

const char kLongName[] = "Warehouse north gate camera above the second loading ramp";

class DeviceListViewTest : public DeviceListFixture {
protected:
    void SetUp() override {
        view.setModel(&model);
        view.resize(640, 240);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void AddDevices(int count) {
        for (int n = 1; n <= count; ++n)
            Add(SampleDevice(n));
    }

    // What the main window does with the list's reports.
    void WireAsTheWindowDoes() {
        QObject::connect(&view, &DeviceListView::rowClicked, &view, [this](int row) { Show(row); });
        QObject::connect(&view, &DeviceListView::headerClicked, &view, [this](int column) {
            if (model.sortByColumn(column))
                Show(0);  // the record now in the first row becomes the shown one
        });
    }

    // The centre of a cell, or below the last row for row -1, in the viewport.
    QPoint CellCentre(int row, int column = 0) {
        if (row < 0) {
            const int count = model.rowCount();
            int y = 2;
            if (count > 0) {
                const QModelIndex last = model.index(count - 1, 0);
                view.scrollTo(last);
                y = view.visualRect(last).bottom() + 3;
            }
            const QPoint below(4, std::min(y, view.viewport()->height() - 1));
            EXPECT_FALSE(view.indexAt(below).isValid());
            return below;
        }
        const QModelIndex index = model.index(row, column);
        view.scrollTo(index);
        return view.visualRect(index).center();
    }

    // A click through the window, as the window system delivers it (a right press also brings
    // the context-menu event).
    void ClickAt(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(view.windowHandle(), button, Qt::NoModifier,
                          widget->mapTo(view.window(), pos));
    }
    void ClickRow(int row, Qt::MouseButton button = Qt::LeftButton) {
        ClickAt(view.viewport(), CellCentre(row), button);
    }
    void ClickHeader(int column) {
        QHeaderView* header = view.header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        ClickAt(header->viewport(), QPoint(x, header->height() / 2));
    }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        view.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&view, key, modifiers);
    }

    static std::vector<int> Rows(const QSignalSpy& spy) {
        std::vector<int> rows;
        for (const QList<QVariant>& call : spy)
            rows.push_back(call[0].toInt());
        return rows;
    }

    std::string ToolTipAt(int row, int column) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel"))
                w->hide();  // the toolkit hides one only after a delay
        }
        const QPoint pos = CellCentre(row, column);
        QHelpEvent help(QEvent::ToolTip, pos, view.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : "";
    }

    std::string DescriptionOf(int row, int column) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
        QAccessibleInterface* cell = table ? table->cellAt(row, column) : nullptr;
        return cell ? cell->text(QAccessible::Description).toStdString() : "<no cell>";
    }

    // The pixels of a cell as painted.
    std::vector<QColor> CellPixels(int row, int column) {
        const QModelIndex index = model.index(row, column);
        view.scrollTo(index);
        const QImage image = view.viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRect r = view.visualRect(index);
        std::vector<QColor> pixels;
        for (int y = qRound(r.top() * ratio); y <= qRound(r.bottom() * ratio); ++y) {
            for (int x = qRound(r.left() * ratio); x <= qRound(r.right() * ratio); ++x) {
                if (image.rect().contains(x, y))
                    pixels.push_back(image.pixelColor(x, y));
            }
        }
        return pixels;
    }
    static QColor MostCommon(const std::vector<QColor>& pixels) {
        std::map<QRgb, int> count;
        for (const QColor& p : pixels)
            ++count[p.rgb()];
        return QColor(std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first);
    }

    // The arrows the header draws now.
    std::vector<ArrowProbe::Arrow> DrawnArrows() {
        probe.drawn.clear();
        view.header()->viewport()->grab();
        return probe.drawn;
    }

    ArrowProbe probe;  // outlives the view
    DeviceListView view;
};

TEST_F(DeviceListViewTest, AReportListOfTheModelsFourColumns) {
    EXPECT_EQ(view.objectName(), "deviceList");
    EXPECT_FALSE(view.rootIsDecorated());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view.isSortingEnabled());
    EXPECT_TRUE(view.header()->sectionsClickable());
    EXPECT_FALSE(view.header()->isSortIndicatorShown());
    // Widths at a six-pixel letter, scaled to the view's font, in their proportions.
    const int letters = view.fontMetrics().horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const double letterScale = std::max(1, (letters / 26 + 1) / 2) / 6.0;
    const double scale = view.header()->sectionSize(3) / 245.0;
    EXPECT_GE(scale, letterScale);
    const int widths[] = {140, 75, 100, 245};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(view.header()->sectionSize(c), widths[c] * scale, 1.0) << c;
}

TEST_F(DeviceListViewTest, EveryMacAddressShowsWhole) {
    const char* macs[] = {"00-00-00-00-00-00", "ff-ff-ff-ff-ff-ff", "dd-dd-dd-dd-dd-dd",
                          "88-88-88-88-88-88", "bb-dd-ee-aa-cc-ff"};
    for (int i = 0; i < int(std::size(macs)); ++i) {
        DEVICE_INFO d = SampleDevice(i);
        for (int k = 0; k < 6; ++k)
            d.Mac[k] = std::uint8_t(std::stoi(std::string(macs[i] + 3 * k, 2), nullptr, 16));
        Add(d);
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        ASSERT_EQ(model.index(row, 2).data().toString().toStdString(), macs[row]);
        EXPECT_EQ(ToolTipAt(row, 2), "") << macs[row];
    }
}

TEST_F(DeviceListViewTest, ColumnWidthsFollowTheFontAndSurviveSortsAndClears) {
    AddDevices(3);
    const int before = view.header()->sectionSize(3);
    QFont big = view.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    view.setFont(big);
    const int after = view.header()->sectionSize(3);
    EXPECT_GT(after, before * 3 / 2);
    EXPECT_NEAR(double(view.header()->sectionSize(0)) / after, 140.0 / 245, 0.02);
    ASSERT_TRUE(model.sortByColumn(3));
    Clear();
    EXPECT_EQ(view.header()->sectionSize(3), after);
}

TEST_F(DeviceListViewTest, ALeftClickReportsItsRowOnce) {
    AddDevices(3);
    QSignalSpy clicked(&view, &DeviceListView::rowClicked);
    ClickRow(2);
    EXPECT_EQ(Rows(clicked), (std::vector<int>{2}));
    // The row already selected is reported again: the window reloads the panel from it.
    ClickRow(2);
    EXPECT_EQ(Rows(clicked), (std::vector<int>{2, 2}));
    ClickRow(0);
    EXPECT_EQ(Rows(clicked), (std::vector<int>{2, 2, 0}));
    // Below the last row there is no device.
    ClickRow(-1);
    EXPECT_EQ(Rows(clicked), (std::vector<int>{2, 2, 0}));
}

TEST_F(DeviceListViewTest, ClickingARowShowsItsRecord) {
    WireAsTheWindowDoes();
    AddDevices(3);
    Show(0);
    ClickRow(2);
    EXPECT_EQ(table.m_nSelected, 2);
    EXPECT_EQ(model.index(2, 0).data(DeviceTableModel::RowPaintRole).toInt(),
              int(RowPaint::Highlight));
    EXPECT_NE(model.index(0, 0).data(DeviceTableModel::RowPaintRole).toInt(),
              int(RowPaint::Highlight));
    ClickRow(-1);
    EXPECT_EQ(table.m_nSelected, 2);
}

TEST_F(DeviceListViewTest, KeysThatMoveTheSelectionReportTheNewRow) {
    AddDevices(5);
    ClickRow(1);
    QSignalSpy clicked(&view, &DeviceListView::rowClicked);
    struct Case {
        const char* name;
        Qt::Key key;
        int row;
    };
    const Case cases[] = {
        {"Down", Qt::Key_Down, 2},
        {"Up", Qt::Key_Up, 1},
        {"End", Qt::Key_End, 4},
        {"Home", Qt::Key_Home, 0},
        {"Page Down", Qt::Key_PageDown, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        PressKey(c.key);
        EXPECT_EQ(Rows(clicked), std::vector<int>{c.row});
    }
    // A key that moves nothing reports nothing.
    clicked.clear();
    PressKey(Qt::Key_Down);
    EXPECT_TRUE(clicked.isEmpty());
}

// Ctrl- and Shift-clicks and Ctrl+A select several rows; the window's panel follows the current
// row only, and selecting more rows reports no row.
TEST_F(DeviceListViewTest, SeveralRowsAreSelectedWhileTheCurrentRowIsReported) {
    WireAsTheWindowDoes();
    AddDevices(6);
    QSignalSpy clicked(&view, &DeviceListView::rowClicked);
    QSignalSpy changed(&view, &DeviceListView::selectedRecordsChanged);
    auto click = [this](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, modifiers,
                          view.viewport()->mapTo(view.window(), CellCentre(row)));
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<int> reported;  // rowClicked
        QList<int> selected;        // in the list's order
        int shown;
    };
    const Case cases[] = {
        {"click", [&] { click(1, Qt::NoModifier); }, {1}, {1}, 1},
        {"Ctrl-click adds", [&] { click(4, Qt::ControlModifier); }, {4}, {1, 4}, 4},
        {"Shift-click adds the rows up to the last click",
         [&] { click(2, Qt::ShiftModifier); },
         {2},
         {1, 2, 3, 4},
         2},
        {"Ctrl+A selects all, the panel stays",
         [&] { PressKey(Qt::Key_A, Qt::ControlModifier); },
         {},
         {0, 1, 2, 3, 4, 5},
         2},
        {"Ctrl-click takes one out",
         [&] { click(3, Qt::ControlModifier); },
         {3},
         {0, 1, 2, 4, 5},
         3},
        {"a plain click selects one again", [&] { click(0, Qt::NoModifier); }, {0}, {0}, 0},
        {"Shift+Down", [&] { PressKey(Qt::Key_Down, Qt::ShiftModifier); }, {1}, {0, 1}, 1},
        {"Down", [&] { PressKey(Qt::Key_Down); }, {2}, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        changed.clear();
        c.act();
        EXPECT_EQ(Rows(clicked), c.reported);
        EXPECT_EQ(view.selectedRecords(), c.selected);
        EXPECT_EQ(table.m_nSelected, c.shown);
        EXPECT_FALSE(changed.isEmpty());
    }
}

// One selected row is told by the shown record's highlight alone; several are all highlighted,
// and one that keeps its own colour is framed.
TEST_F(DeviceListViewTest, SeveralSelectedRowsArePaintedAsSelected) {
    WireAsTheWindowDoes();
    AddDevices(4);
    SetStatus(2, STATUS_FAILED);
    QApplication::setPalette(LightPalette());
    ClickRow(0);
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = view.palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(MostCommon(CellPixels(0, 1)), highlight);
    EXPECT_EQ(MostCommon(CellPixels(1, 1)), base);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(MostCommon(CellPixels(0, 1)), highlight);
    EXPECT_EQ(MostCommon(CellPixels(1, 1)), highlight);
    EXPECT_EQ(MostCommon(CellPixels(3, 1)), highlight);
    // The failed row stays red, with a frame in its text colour along its top edge.
    const std::vector<QColor> failed = CellPixels(2, 1);
    EXPECT_EQ(MostCommon(failed), QColor(255, 0, 0));
    EXPECT_NE(failed.front(), QColor(255, 0, 0));
    // Back to one row: the others are plain again.
    ClickRow(3);
    EXPECT_EQ(MostCommon(CellPixels(1, 1)), base);
    EXPECT_EQ(MostCommon(CellPixels(3, 1)), highlight);
}

TEST_F(DeviceListViewTest, ARightClickSelectsTheRowAndAsksForItsMenu) {
    AddDevices(3);
    QSignalSpy clicked(&view, &DeviceListView::rowClicked);
    QSignalSpy menu(&view, &DeviceListView::rowMenuRequested);
    const QPoint at = CellCentre(1, 2);
    ClickAt(view.viewport(), at, Qt::RightButton);
    EXPECT_EQ(Rows(clicked), (std::vector<int>{1}));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toInt(), 1);
    EXPECT_EQ(menu[0][1].toPoint(), view.viewport()->mapToGlobal(at));

    // Again on the same row: the selection stays, the menu opens.
    ClickAt(view.viewport(), at, Qt::RightButton);
    EXPECT_EQ(Rows(clicked), (std::vector<int>{1}));
    EXPECT_EQ(Rows(menu), (std::vector<int>{1, 1}));

    // Below the last row there is no device, so no menu.
    ClickRow(-1, Qt::RightButton);
    EXPECT_EQ(menu.count(), 2);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(DeviceListViewTest, MenuKeyAndShiftF10AskForTheShownRowsMenu) {
    AddDevices(4);
    ClickRow(1);
    Show(2);  // the record the panel shows, not the view's own selection
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {"Menu key", Qt::Key_Menu, Qt::NoModifier, true},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
        {"F10 alone", Qt::Key_F10, Qt::NoModifier, false},
        {"Ctrl+F10", Qt::Key_F10, Qt::ControlModifier, false},
    };
    QSignalSpy menu(&view, &DeviceListView::rowMenuRequested);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu.clear();
        PressKey(c.key, c.modifiers);
        if (!c.opens) {
            EXPECT_TRUE(menu.isEmpty());
            continue;
        }
        ASSERT_EQ(menu.count(), 1);
        EXPECT_EQ(menu[0][0].toInt(), 2);
        // Below the row it acts on.
        const QRect row = view.visualRect(model.index(2, 0));
        EXPECT_EQ(menu[0][1].toPoint(), view.viewport()->mapToGlobal(row.bottomLeft()));
    }
    // With no record shown there is nothing to act on.
    Clear();
    AddDevices(2);
    menu.clear();
    PressKey(Qt::Key_Menu);
    PressKey(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(menu.isEmpty());
}

TEST_F(DeviceListViewTest, TheMenuKeyOpensOneMenuWhereThePlatformAlsoSendsAContextMenuEvent) {
    AddDevices(3);
    Show(1);
    QSignalSpy menu(&view, &DeviceListView::rowMenuRequested);
    // The X11 and Wayland platforms send a context-menu event for the Menu key, then the key.
    view.setFocus(Qt::OtherFocusReason);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), view.mapToGlobal(QPoint()));
    QApplication::sendEvent(&view, &event);
    QTest::keyClick(&view, Qt::Key_Menu);
    EXPECT_EQ(Rows(menu), (std::vector<int>{1}));
    // The next press of the key stands alone again.
    QCoreApplication::processEvents();
    QTest::keyClick(&view, Qt::Key_Menu);
    EXPECT_EQ(Rows(menu), (std::vector<int>{1, 1}));
    // An assistive tool's request alone opens it too.
    QApplication::sendEvent(&view, &event);
    EXPECT_EQ(Rows(menu), (std::vector<int>{1, 1, 1}));
}

TEST_F(DeviceListViewTest, CtrlCAsksForACopyAndCopiesNothingItself) {
    AddDevices(3);
    ClickRow(2);
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    QSignalSpy copy(&view, &DeviceListView::copyRequested);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "untouched");
    // Plain C is a search key, not a copy.
    PressKey(Qt::Key_C);
    EXPECT_EQ(copy.count(), 1);
}

TEST_F(DeviceListViewTest, ReturnAndEscapeAreLeftToTheWindow) {
    AddDevices(2);
    ClickRow(0);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r"));
        QApplication::sendEvent(&view, &press);
        EXPECT_FALSE(press.isAccepted());
    }
}

TEST_F(DeviceListViewTest, HeaderClicksAreReportedAndSortNothingByThemselves) {
    AddDevices(3);
    QSignalSpy header(&view, &DeviceListView::headerClicked);
    const DEVICE_INFO first = table.m_Devices[0];
    ClickHeader(3);
    ClickHeader(3);
    ClickHeader(0);
    EXPECT_EQ(Rows(header), (std::vector<int>{3, 3, 0}));
    EXPECT_EQ(std::memcmp(&first, &table.m_Devices[0], sizeof first), 0);
    for (std::uint8_t flag : table.m_bSortAscending)
        EXPECT_EQ(flag, 1);
    // Nothing was sorted, so the header shows no arrow of its own.
    EXPECT_FALSE(view.header()->isSortIndicatorShown());
}

TEST_F(DeviceListViewTest, TheSortArrowShowsTheSortedColumnAndItsDirection) {
    WireAsTheWindowDoes();
    view.header()->setStyle(&probe);
    const int octets[] = {9, 100, 2, 10};
    for (int n : octets)
        Add(SampleDevice(n));
    Show(0);
    EXPECT_TRUE(DrawnArrows().empty());
    struct Case {
        const char* name;
        int column;
        Qt::SortOrder order;
        QStyleOptionHeader::SortIndicator drawn;
    };
    const Case cases[] = {
        {"first click on IP: ascending", 3, Qt::AscendingOrder, QStyleOptionHeader::SortUp},
        {"second click on IP: descending", 3, Qt::DescendingOrder, QStyleOptionHeader::SortDown},
        {"MAC: its own first click, ascending", 2, Qt::AscendingOrder, QStyleOptionHeader::SortUp},
        {"IP again: keeps its own direction", 3, Qt::AscendingOrder, QStyleOptionHeader::SortUp},
        {"name", 0, Qt::AscendingOrder, QStyleOptionHeader::SortUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickHeader(c.column);
        EXPECT_TRUE(view.header()->isSortIndicatorShown());
        EXPECT_EQ(view.header()->sortIndicatorSection(), c.column);
        EXPECT_EQ(view.header()->sortIndicatorOrder(), c.order);
        const auto arrows = DrawnArrows();
        ASSERT_EQ(arrows.size(), 1u);
        EXPECT_EQ(arrows[0].indicator, c.drawn);
        const QRect section(view.header()->sectionViewportPosition(c.column), 0,
                            view.header()->sectionSize(c.column), view.header()->height());
        EXPECT_TRUE(section.intersects(arrows[0].rect));
    }
    // The rows are in the arrow's order.
    for (int i = 1; i < table.m_nDeviceCount; ++i)
        EXPECT_LE(CompareNameAscending(table.m_Devices[i - 1], table.m_Devices[i]), 0) << i;
    // A new discovery fills the list in the order the devices answer: no arrow.
    Clear();
    EXPECT_FALSE(view.header()->isSortIndicatorShown());
    ClickHeader(1);
    AddDevices(2);
    EXPECT_FALSE(view.header()->isSortIndicatorShown());
    EXPECT_TRUE(DrawnArrows().empty());
}

// The header draws an up arrow for an ascending sort: the arrow's first row of ink is narrower
// than its last.
TEST_F(DeviceListViewTest, AnAscendingSortPointsUp) {
    WireAsTheWindowDoes();
    view.header()->setStyle(&probe);
    AddDevices(3);
    // Pixels of ink in the first and the last row of the arrow.
    auto arrowEnds = [this](int* first, int* last) {
        probe.drawn.clear();
        const QImage image = view.header()->viewport()->grab().toImage();
        ASSERT_EQ(probe.drawn.size(), 1u);
        const qreal ratio = image.devicePixelRatio();
        const QRect box = probe.drawn[0].rect.adjusted(0, -3, 0, 0);
        std::vector<int> ink;
        for (int y = qRound(box.top() * ratio); y <= qRound(box.bottom() * ratio); ++y) {
            int count = 0;
            for (int x = qRound(box.left() * ratio); x <= qRound(box.right() * ratio); ++x) {
                const QColor background = image.pixelColor(qRound(box.left() * ratio), y);
                if (image.rect().contains(x, y) &&
                    background.lightness() - image.pixelColor(x, y).lightness() > 60)
                    ++count;
            }
            if (count > 0)
                ink.push_back(count);
        }
        ASSERT_GE(ink.size(), 2u);
        *first = ink.front();
        *last = ink.back();
    };
    int first = 0, last = 0;
    ClickHeader(2);  // ascending
    arrowEnds(&first, &last);
    EXPECT_LT(first, last);
    ClickHeader(2);  // descending
    arrowEnds(&first, &last);
    EXPECT_GT(first, last);
}

TEST_F(DeviceListViewTest, AfterASortTheListHasNoSelectionAndTheFirstRowIsHighlighted) {
    WireAsTheWindowDoes();
    const int octets[] = {9, 100, 2, 10};
    for (int n : octets)
        Add(SampleDevice(n));
    Show(0);
    ClickRow(2);
    SetStatus(1, STATUS_FAILED);  // the record with .100
    ClickHeader(3);               // ascending
    ClickHeader(3);               // descending: .100 first

    EXPECT_EQ(table.m_nSelected, 0);
    EXPECT_EQ(table.m_Devices[0].IpAddress[3], 100);
    EXPECT_EQ(table.m_Devices[0].Status, STATUS_FAILED | STATUS_SELECTED);  // moved with it
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(table.m_Devices[i].Status & STATUS_SELECTED, 0) << i;
    // The shown record failed: its row stays red (framed), not in the highlight.
    EXPECT_EQ(MostCommon(CellPixels(0, 2)), QColor(255, 0, 0));
    EXPECT_TRUE(view.selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(view.currentIndex().isValid());

    // Showing another record leaves the failed one red.
    ClickRow(3);
    EXPECT_EQ(MostCommon(CellPixels(0, 2)), QColor(255, 0, 0));
}

TEST_F(DeviceListViewTest, ADisabledListReportsNothing) {
    AddDevices(3);
    Show(0);
    view.setEnabled(false);  // during a run
    QSignalSpy clicked(&view, &DeviceListView::rowClicked);
    QSignalSpy header(&view, &DeviceListView::headerClicked);
    QSignalSpy menu(&view, &DeviceListView::rowMenuRequested);
    QSignalSpy copy(&view, &DeviceListView::copyRequested);
    ClickRow(1);
    ClickRow(2, Qt::RightButton);
    ClickHeader(3);
    QTest::keyClick(&view, Qt::Key_Menu);
    QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_TRUE(header.isEmpty());
    EXPECT_TRUE(menu.isEmpty());
    EXPECT_TRUE(copy.isEmpty());
}

// ---- Tooltips and descriptions --------------------------------------------------------------

TEST_F(DeviceListViewTest, ALongNameShowsWholeInItsTooltip) {
    DEVICE_INFO longNamed = SampleDevice(1);
    SetName(longNamed, kLongName);
    DEVICE_INFO gatehouse = SampleDevice(2);
    SetName(gatehouse, "Gatehouse");
    gatehouse.Locked = 1;
    Add(longNamed);
    Add(gatehouse);
    EXPECT_EQ(ToolTipAt(0, 0), kLongName);
    EXPECT_EQ(ToolTipAt(0, 2), "");  // the MAC address fits
    SetStatus(0, STATUS_FAILED);
    EXPECT_EQ(ToolTipAt(0, 0), std::string(kLongName) + "\nconfiguration failed");
    EXPECT_EQ(ToolTipAt(0, 2), "configuration failed");
    EXPECT_EQ(view.toolTipFor(model.index(0, 0)).toStdString(),
              std::string(kLongName) + "\nconfiguration failed");
    // The description never repeats the name: the cell's text is read anyway.
    EXPECT_EQ(DescriptionOf(0, 0), "configuration failed");
    // A name that fits has no tooltip of its own; a locked row says why it is grey.
    EXPECT_EQ(ToolTipAt(1, 0), "locked \u2014 settings cannot be changed from Netvane");
    // A wider column shows the whole name: no tooltip but the state.
    view.header()->resizeSection(0, 2000);
    EXPECT_EQ(ToolTipAt(0, 0), "configuration failed");
}

TEST_F(DeviceListViewTest, TooltipAndDescriptionOfEveryRowState) {
    struct Case {
        const char* name;
        std::uint8_t locked;
        std::uint8_t status;
        const char* says;
    };
    const Case cases[] = {
        {"plain", 0, STATUS_FOUND, ""},
        {"configured", 0, STATUS_CONFIGURED, "configured"},
        {"failed", 0, STATUS_FAILED, "configuration failed"},
        {"locked", 1, STATUS_FOUND, "locked \u2014 settings cannot be changed from Netvane"},
        {"locked and failed", 1, STATUS_FAILED,
         "locked \u2014 settings cannot be changed from Netvane"},
        {"configured and selected", 0, STATUS_CONFIGURED | STATUS_SELECTED, "configured"},
    };
    AddDevices(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.m_Devices[1].Locked = c.locked;
        SetStatus(1, c.status);
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(ToolTipAt(1, column), c.says) << column;
            EXPECT_EQ(DescriptionOf(1, column), c.says) << column;
        }
    }
}

// ---- Painting -------------------------------------------------------------------------------

TEST_F(DeviceListViewTest, TextKeepsItsContrastOnEveryRowColourInBothPalettesEnabledOrNot) {
    AddDevices(5);
    table.m_Devices[1].Locked = 1;
    SetStatus(2, STATUS_CONFIGURED);
    SetStatus(3, STATUS_FAILED);
    Show(0);
    const std::map<std::string, int> rows = {
        {"selected", 0}, {"locked", 1}, {"configured", 2}, {"failed", 3}, {"plain", 4}};
    // The view's own selection on the plain row: never painted.
    view.selectionModel()->select(model.index(4, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.setCurrentIndex(model.index(4, 0));
    struct Case {
        const char* name;
        bool dark;
        bool enabled;
    };
    const Case cases[] = {{"light palette, list enabled", false, true},
                          {"light palette, list disabled during a run", false, false},
                          {"dark palette, list enabled", true, true},
                          {"dark palette, list disabled during a run", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.dark ? DarkPalette() : LightPalette());
        view.setEnabled(c.enabled);
        const QPalette::ColorGroup group = c.enabled ? QPalette::Active : QPalette::Disabled;
        for (const auto& [state, row] : rows) {
            SCOPED_TRACE(state);
            const auto paint = static_cast<RowPaint>(
                model.index(row, 0).data(DeviceTableModel::RowPaintRole).toInt());
            const QColor back = ui::rowColours(paint, view.palette(), group).background;
            for (int column : {0, 2}) {
                const std::vector<QColor> pixels = CellPixels(row, column);
                ASSERT_FALSE(pixels.empty());
                const QColor painted = MostCommon(pixels);
                EXPECT_EQ(painted, back)
                    << painted.name().toStdString() << " for " << back.name().toStdString();
                double best = 1.0;
                for (const QColor& p : pixels)
                    best = std::max(best, ui::contrastRatio(p, painted));
                EXPECT_GE(best, 4.4);
            }
        }
    }
    // Plain rows in the palette's base: the selected plain row too.
    view.setEnabled(true);
    QApplication::setPalette(LightPalette());
    EXPECT_EQ(MostCommon(CellPixels(4, 1)), view.palette().color(QPalette::Active, QPalette::Base));
}

}  // namespace
}  // namespace netvane::testing
