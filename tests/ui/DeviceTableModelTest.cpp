// The device list's model over the device table: columns, cell texts, row colours, tooltips and
// descriptions, the header-click sort, and the model's consistency while rows come and go.
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTreeView>
#include <iterator>
#include <random>
#include <vector>

#include "engine/DeviceText.h"
#include "tests/ui/DeviceListFixture.h"
#include "ui/RowColours.h"

namespace netvane::testing {
namespace {

using ui::DeviceTableModel;

// Collects what QAbstractItemModelTester reports, so that a broken promise fails the test.
class ModelTesterLog {
public:
    // Clears the list before installing the handler, because the list is shared by every instance
    // and a message left from an earlier test would otherwise fail this one. The previous handler
    // is kept so the destructor can put it back.
    ModelTesterLog() {
        messages().clear();
        m_previous = qInstallMessageHandler(&ModelTesterLog::handle);
    }
    // Puts the earlier handler back, so messages sent after this log is gone reach the handler
    // that was installed before it.
    ~ModelTesterLog() { qInstallMessageHandler(m_previous); }
    // The list is a function-local static because the handler is a static function with no
    // instance to write into.
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    // Only warnings and worse are kept, each prefixed by its category. Debug and info output is
    // dropped, so a non-empty list always means a reported problem.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            messages() << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
    }
    QtMessageHandler m_previous;
};

class DeviceModel : public DeviceListFixture {
protected:
    // Reads the display text of one column for every row, top to bottom. The result is empty when
    // the model has no rows.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(model.index(row, column).data().toString().toStdString());
        return out;
    }
    // Row i must show record i.
    void ExpectRowsShowRecords() {
        // ASSERT rather than EXPECT, so the loop never indexes past a count that disagrees with
        // the model. The MAC (column 2) and address (column 3) texts together tell the test
        // records apart.
        ASSERT_EQ(model.rowCount(), table.m_nDeviceCount);
        for (int i = 0; i < table.m_nDeviceCount; ++i) {
            EXPECT_EQ(model.index(i, 2).data().toString().toStdString(),
                      MacCellText(table.m_Devices[i]))
                << i;
            EXPECT_EQ(model.index(i, 3).data().toString().toStdString(),
                      IpCellText(table.m_Devices[i]))
                << i;
        }
    }
};

// The four columns of the default list, then those shown on request.
TEST_F(DeviceModel, Columns) {
    // Ten columns in all; only the first DefaultColumnCount of them make up the default list.
    ASSERT_EQ(model.columnCount(), 10);
    ASSERT_EQ(DeviceTableModel::DefaultColumnCount, 4);
    // One entry per column, in column order: the header text, the nominal width and the settings
    // key.
    const struct {
        const char* text;
        int width;
        const char* key;
    } columns[] = {
        {"Device Name", 140, "name"},    {"Model Name", 75, "model"}, {"MAC Address", 100, "mac"},
        {"IP Address", 245, "ip"},       {"Kind", 40, "kind"},        {"Subnet mask", 95, "mask"},
        {"Gateway", 95, "gateway"},      {"DHCP", 40, "dhcp"},        {"Locked", 45, "locked"},
        {"Conflicts", 130, "conflicts"},
    };
    for (int c = 0; c < 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString().toStdString(), columns[c].text);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignLeft | Qt::AlignVCenter));
        EXPECT_EQ(DeviceTableModel::nominalColumnWidth(c), columns[c].width);
        EXPECT_EQ(DeviceTableModel::columnKey(c).toStdString(), columns[c].key);
        // columnOfKey must be the inverse of columnKey for every column.
        EXPECT_EQ(DeviceTableModel::columnOfKey(QString::fromLatin1(columns[c].key)), c);
    }
    // Key lookup is exact: "Name" differs in case from "name" and is not found, and neither is an
    // empty key. Column 10 is one past the last column, so it has no key and no header. Only
    // horizontal headers carry data.
    EXPECT_EQ(DeviceTableModel::columnOfKey(QStringLiteral("Name")), -1);
    EXPECT_EQ(DeviceTableModel::columnOfKey(QString()), -1);
    EXPECT_EQ(DeviceTableModel::columnKey(10), QString());
    EXPECT_FALSE(model.headerData(10, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DeviceModel, RowsShowTheFourCellTexts) {
    DEVICE_INFO b6 = SampleDevice(20);
    DEVICE_INFO b4 = SampleDevice(10);
    b4.Kind = KIND_B4;
    b4.Flags = FLAG_IPV6;  // means nothing for this kind
    const std::uint8_t mac[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    std::memcpy(b4.Mac, mac, 6);
    const std::uint8_t ip[4] = {10, 0, 0, 1};
    std::memcpy(b4.IpAddress, ip, 4);
    DEVICE_INFO wide = SampleDevice(30);
    // A UTF-16 name; the model must give it as the same text, which UTF-8 encodes as "Flur
    // \xC3\xBC".
    SetWideName(wide, u"Flur \u00FC");
    Add(b6);
    Add(b4);
    Add(wide);

    // Rows follow the order of Add, not any sort.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"dev20", "dev10", "Flur \xC3\xBC"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"NV-B2", "NV-B2", "NV-B2"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"00-1a-2b-3c-4d-14", "0a-1b-2c-3d-4e-5f",
                                                   "00-1a-2b-3c-4d-1e"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"192.168.1.20 (2001:db8::14)", "10.0.0.1",
                                                   "192.168.1.30 (2001:db8::1e)"}));
    // rowText joins the four default columns with tabs. A row outside 0..rowCount-1 gives an empty
    // string: 3 is one past the last of three rows, and -1 is before the first.
    EXPECT_EQ(model.rowText(0).toStdString(),
              "dev20\tNV-B2\t00-1a-2b-3c-4d-14\t192.168.1.20 (2001:db8::14)");
    EXPECT_EQ(model.rowText(3).toStdString(), "");
    EXPECT_EQ(model.rowText(-1).toStdString(), "");
}

TEST_F(DeviceModel, AppendedRecordsAreInsertedAtTheirOwnIndex) {
    // Each rowsInserted emission carries the parent, the first row and the last row, read below as
    // [1] and [2].
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Add(SampleDevice(n)), n - 1);
    ASSERT_EQ(inserted.count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each insertion covers exactly the one new row: first == last == its index.
        EXPECT_EQ(inserted[i][1].toInt(), i);
        EXPECT_EQ(inserted[i][2].toInt(), i);
    }
    // A duplicate is refused by the table: Append answers -1 and the model stays.
    EXPECT_EQ(Add(SampleDevice(2)), -1);
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(DeviceModel, AClearEmptiesTheListAndTheNextRecordIsRowZero) {
    for (int n = 1; n <= 3; ++n)
        Add(SampleDevice(n));
    // Show makes a record the shown one; shownRow reports its row.
    Show(1);
    EXPECT_EQ(model.shownRow(), 1);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Clear must produce a single modelReset rather than per-row removals. It also drops the shown
    // row to -1.
    Clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.shownRow(), -1);
    // After the clear, row 0 is out of range, so its data is invalid.
    EXPECT_FALSE(model.index(0, 0).data().isValid());
    Add(SampleDevice(9));
    // The first record after a clear goes to row 0, as in an empty table.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"dev9"}));
}

// ---- Colours, tooltips and descriptions -----------------------------------------------------

TEST_F(DeviceModel, RowColoursFollowStatusAndLocked) {
    // Locked wins over status: every locked case expects grey, whatever its status.
    const QColor kGrey(208, 208, 208), kGreen(0, 255, 0), kRed(255, 0, 0);
    struct Case {
        const char* name;
        std::uint8_t status;
        std::uint8_t locked;
        QColor background;  // invalid: the view's own colours
    };
    const Case cases[] = {
        {"found", STATUS_FOUND, 0, QColor()},
        {"configured", STATUS_CONFIGURED, 0, kGreen},
        {"failed", STATUS_FAILED, 0, kRed},
        {"locked and failed", STATUS_FAILED, 1, kGrey},
        {"locked and configured", STATUS_CONFIGURED, 1, kGrey},
        {"locked", STATUS_FOUND, 1, kGrey},
    };
    // Deriving n from the array keeps the loops below in step with the cases.
    const int n = static_cast<int>(std::size(cases));
    for (int i = 0; i < n; ++i) {
        DEVICE_INFO r = SampleDevice(i + 1);
        r.Locked = cases[i].locked;
        Add(r);
        // Index i is valid for SetStatus because each record is appended at its own index.
        SetStatus(i, cases[i].status);
    }
    struct PaletteCase {
        const char* name;
        QPalette palette;
    };
    const PaletteCase palettes[] = {{"light", LightPalette()}, {"dark", DarkPalette()}};
    for (const PaletteCase& p : palettes) {
        SCOPED_TRACE(p.name);
        // The same cases run under a light and a dark application palette. The status colours, and
        // black text on them, must not change with the palette.
        QApplication::setPalette(p.palette);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(cases[i].name);
            for (int column = 0; column < 4; ++column) {
                const QVariant back = model.index(i, column).data(Qt::BackgroundRole);
                const QVariant text = model.index(i, column).data(Qt::ForegroundRole);
                // A plain found, unlocked row has no background or foreground data, so the view
                // paints it with its own palette.
                if (!cases[i].background.isValid()) {
                    EXPECT_FALSE(back.isValid());
                    EXPECT_FALSE(text.isValid());
                    continue;
                }
                ASSERT_TRUE(back.isValid());
                EXPECT_EQ(back.value<QBrush>().color(), cases[i].background);
                // Black reads best on each of the three, whatever the palette's text.
                EXPECT_EQ(text.value<QBrush>().color(), QColor(Qt::black));
            }
        }
        // The shown record is highlighted, locked or not, in the palette's highlight colour.
        const QPalette app = QApplication::palette();
        // Cases 5 (locked), 3 (locked and failed) and 1 (configured) are shown in turn. Each Show
        // moves the selection, so after the loop only row 1 is shown.
        for (int i : {5, 3, 1}) {
            SCOPED_TRACE(cases[i].name);
            Show(i);
            // The highlight replaces the grey, red or green background while the row is shown.
            const QColor back = model.index(i, 0).data(Qt::BackgroundRole).value<QBrush>().color();
            const QColor text = model.index(i, 0).data(Qt::ForegroundRole).value<QBrush>().color();
            EXPECT_EQ(back, app.color(QPalette::Active, QPalette::Highlight));
            // Whatever text colour the model picks, it must reach the minimum contrast against the
            // highlight.
            EXPECT_GE(ui::contrastRatio(text, back), ui::kMinimumContrast);
            // The palette's highlighted text is expected only when it reads against the highlight;
            // the fallback colours are checked in HighlightTextIsThePalettesWhenItReads.
            if (ui::contrastRatio(app.color(QPalette::HighlightedText), back) >=
                ui::kMinimumContrast) {
                EXPECT_EQ(text, app.color(QPalette::Active, QPalette::HighlightedText));
            }
        }
        // Selecting clears the others: row 5 is grey again (its status lost only the selection).
        EXPECT_EQ(model.index(5, 0).data(Qt::BackgroundRole).value<QBrush>().color(), kGrey);
        // Row 3 lost the shown state when row 1 was shown, so it is grey again.
        EXPECT_EQ(model.index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(), kGrey);
        // As before the shows, for the next palette.
        for (int i = 0; i < n; ++i)
            table.m_Devices[i].Status = cases[i].status;
        // These writes go straight to the table, so recordsChanged is called to make the model
        // report the restored statuses before the next palette runs.
        table.m_nSelected = -1;
        model.recordsChanged();
    }
}

// On a shown row, the text colour is the palette's HighlightedText if that colour meets the
// contrast minimum against the highlight. Otherwise it is black or white, whichever the cases show
// reads.
TEST_F(DeviceModel, HighlightTextIsThePalettesWhenItReads) {
    Add(SampleDevice(1));
    Show(0);
    struct Case {
        const char* name;
        QColor highlight;
        QColor highlightedText;
        QColor expected;
    };
    // White fails on the light blue (42,130,218), so black is chosen. Black fails on the dark blue
    // (0,0,96), so white is chosen.
    const Case cases[] = {
        {"white on navy reads", QColor(0, 0, 128), Qt::white, Qt::white},
        {"yellow on black reads", Qt::black, Qt::yellow, Qt::yellow},
        {"white on light blue does not: black", QColor(42, 130, 218), Qt::white, Qt::black},
        {"black on dark blue does not: white", QColor(0, 0, 96), Qt::black, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette p = LightPalette();
        p.setColor(QPalette::Highlight, c.highlight);
        p.setColor(QPalette::HighlightedText, c.highlightedText);
        QApplication::setPalette(p);
        // No model signal follows setPalette, yet the new highlight is expected at once, so the
        // colours come from the application palette at the time of each data() call.
        EXPECT_EQ(model.index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), c.highlight);
        EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), c.expected);
    }
}

// The selected bit never changes the text. Locked takes precedence over failed, just as grey does
// over red.
TEST_F(DeviceModel, TooltipAndDescriptionSayWhatTheColourMeans) {
    struct Case {
        const char* name;
        std::uint8_t locked;
        std::uint8_t status;
        const char* says;
    };
    const Case cases[] = {
        {"plain", 0, STATUS_FOUND, ""},
        {"plain and selected", 0, STATUS_FOUND | STATUS_SELECTED, ""},
        {"configured", 0, STATUS_CONFIGURED, "configured"},
        {"failed", 0, STATUS_FAILED, "configuration failed"},
        {"locked", 1, STATUS_FOUND, "locked \u2014 settings cannot be changed from Netvane"},
        {"locked and failed: grey, so locked", 1, STATUS_FAILED,
         "locked \u2014 settings cannot be changed from Netvane"},
        {"configured and selected", 0, STATUS_CONFIGURED | STATUS_SELECTED, "configured"},
        {"failed and selected", 0, STATUS_FAILED | STATUS_SELECTED, "configuration failed"},
    };
    Add(SampleDevice(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.m_Devices[0].Locked = c.locked;
        SetStatus(0, c.status);
        // Every column, not only the default four, carries the same tooltip and description.
        for (int column = 0; column < DeviceTableModel::ColumnCount; ++column) {
            SCOPED_TRACE(column);
            const QModelIndex cell = model.index(0, column);
            EXPECT_EQ(cell.data(Qt::ToolTipRole).toString().toStdString(), c.says);
            // No tooltip at all for a plain row, rather than an empty one.
            EXPECT_EQ(cell.data(Qt::ToolTipRole).isValid(), *c.says != 0);
            EXPECT_EQ(cell.data(Qt::AccessibleDescriptionRole).toString().toStdString(), c.says);
        }
    }
}

// Three rows, so rows 0..2 are every row.
TEST_F(DeviceModel, RecordsChangedRepaintsEveryRow) {
    for (int n = 1; n <= 3; ++n)
        Add(SampleDevice(n));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A single dataChanged spans from the top-left cell to the last column of row 2. That range
    // covers every row, so the newly shown row and any formerly shown row are both repainted.
    Show(2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(2, DeviceTableModel::ColumnCount - 1));
    EXPECT_EQ(model.shownRow(), 2);
    // RowPaintRole gives the row's paint as the int value of a RowPaint; the shown row is
    // Highlight.
    EXPECT_EQ(model.index(2, 0).data(DeviceTableModel::RowPaintRole).toInt(),
              int(RowPaint::Highlight));
}

// ---- Sorting -----------------------------------------------------------------------------

// IP last octets and MAC last bytes in different orders, so each sort is visible.
class Sorting : public DeviceModel {
protected:
    // In Add order, the IP last octets are 9, 100, 2, 10 and the MAC last bytes are 0x30, 0x05,
    // 0xFF, 0x11. IP ascending (2, 9, 10, 100) thus gives MACs 0xFF, 0x30, 0x11, 0x05, which
    // differs from MAC order. Show(0) keeps a selected record in play during the sorts.
    void SetUp() override {
        const int octets[] = {9, 100, 2, 10};
        const std::uint8_t macs[] = {0x30, 0x05, 0xFF, 0x11};
        for (int i = 0; i < 4; ++i) {
            DEVICE_INFO r = SampleDevice(octets[i]);
            r.Mac[5] = macs[i];
            Add(r);
        }
        Show(0);
    }

    // Reads the table, not the model, so the checks prove the records themselves were reordered.
    std::vector<int> IpOrder() {
        std::vector<int> out;
        for (int i = 0; i < table.m_nDeviceCount; ++i)
            out.push_back(table.m_Devices[i].IpAddress[3]);
        return out;
    }
    std::vector<int> MacOrder() {
        std::vector<int> out;
        for (int i = 0; i < table.m_nDeviceCount; ++i)
            out.push_back(table.m_Devices[i].Mac[5]);
        return out;
    }
};

TEST_F(Sorting, EachColumnAlternatesItsOwnDirection) {
    const std::vector<int> ipUp = {2, 9, 10, 100};
    const std::vector<int> ipDown = {100, 10, 9, 2};
    const std::vector<int> macUp = {0x05, 0x11, 0x30, 0xFF};
    // No column has been sorted yet.
    EXPECT_EQ(model.lastSortColumn(), -1);

    // Each column's first click sorts ascending, and every later click turns its direction. Here
    // that gives up, down, up.
    ASSERT_TRUE(model.sortByColumn(3));
    EXPECT_EQ(IpOrder(), ipUp);
    EXPECT_EQ(model.lastSortColumn(), 3);
    EXPECT_EQ(model.lastSortOrder(), Qt::AscendingOrder);
    ExpectRowsShowRecords();
    ASSERT_TRUE(model.sortByColumn(3));
    EXPECT_EQ(IpOrder(), ipDown);
    EXPECT_EQ(model.lastSortOrder(), Qt::DescendingOrder);
    ExpectRowsShowRecords();
    ASSERT_TRUE(model.sortByColumn(3));
    EXPECT_EQ(IpOrder(), ipUp);

    // The MAC column has its own direction, and leaves the IP column's alone.
    ASSERT_TRUE(model.sortByColumn(2));
    // The MAC column's first click is ascending, even though the IP column was last clicked three
    // times.
    EXPECT_EQ(MacOrder(), macUp);
    EXPECT_EQ(model.lastSortColumn(), 2);
    EXPECT_EQ(model.lastSortOrder(), Qt::AscendingOrder);
    ExpectRowsShowRecords();
    // The IP column resumes after its three clicks (up, down, up), so this one is descending.
    ASSERT_TRUE(model.sortByColumn(3));
    EXPECT_EQ(IpOrder(), ipDown);

    // An added record sets every column back to ascending, and the table is in no sorted order.
    Add(SampleDevice(50));
    // Adding a record forgets the last sort and sets every column's direction back to ascending.
    EXPECT_EQ(model.lastSortColumn(), -1);
    ASSERT_TRUE(model.sortByColumn(3));
    // 50 falls between 10 and 100.
    EXPECT_EQ(IpOrder(), (std::vector<int>{2, 9, 10, 50, 100}));
    ASSERT_TRUE(model.sortByColumn(2));
    // The MAC column had one click before the add, so without the reset this click would be
    // descending. 0x05 first shows ascending.
    EXPECT_EQ(MacOrder().front(), 0x05);
    // A clear, too, leaves no sorted order behind.
    Clear();
    // A clear forgets the last sort as well.
    EXPECT_EQ(model.lastSortColumn(), -1);
}

TEST_F(Sorting, TheSelectedRecordMovesWithItsStatus) {
    // Show sets STATUS_SELECTED on this record, index 2, which holds .2.
    Show(2);                             // the record with .2
    SetStatus(1, STATUS_FAILED);         // the record with .100
    ASSERT_TRUE(model.sortByColumn(3));  // ascending
    ASSERT_TRUE(model.sortByColumn(3));  // descending: .100 first
    // Descending gives 100, 10, 9, 2. The failure moved to row 0 with .100, and the selected bit
    // moved to row 3 with .2.
    EXPECT_EQ(table.m_Devices[0].IpAddress[3], 100);
    EXPECT_EQ(table.m_Devices[0].Status, STATUS_FAILED);
    EXPECT_EQ(table.m_Devices[3].Status, STATUS_FOUND | STATUS_SELECTED);
    // Row 0 is not the shown row here, so it is painted by its status: red.
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    // The window then shows the first row's record; its failure stays red while shown.
    Show(0);
    // Once shown, the failed row keeps Red as its paint, whereas the configured shown row in
    // RowColoursFollowStatusAndLocked took the highlight. ShownRole still reports it as shown.
    EXPECT_EQ(model.shownRow(), 0);
    EXPECT_EQ(model.index(0, 0).data(DeviceTableModel::RowPaintRole).toInt(), int(RowPaint::Red));
    EXPECT_TRUE(model.index(0, 0).data(DeviceTableModel::ShownRole).toBool());
    // Row 3 lost its selection to row 0, so it paints as Default.
    EXPECT_EQ(model.index(3, 0).data(DeviceTableModel::RowPaintRole).toInt(),
              int(RowPaint::Default));
}

// Each call is refused: -1 is below every column, 10 is one past the last, and 99 is far beyond.
TEST_F(Sorting, NoColumnChangesNothing) {
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy sorted(&model, &DeviceTableModel::sorted);
    const std::vector<int> before = IpOrder();
    // A refused column emits neither layoutChanged nor sorted. It also turns no direction and
    // leaves lastSortColumn at -1.
    for (int column : {-1, 10, 99}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(model.sortByColumn(column));
    }
    EXPECT_EQ(IpOrder(), before);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(sorted.count(), 0);
    // One direction flag per column; every flag starts at 1, meaning ascending.
    for (std::uint8_t flag : table.m_bSortAscending)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(model.lastSortColumn(), -1);
}

TEST_F(Sorting, PersistentIndexesFollowTheirRecord) {
    // .100 sits in row 1; a view's current row, say.
    const QPersistentModelIndex kept(model.index(1, 2));
    const QString mac = kept.data().toString();
    QSignalSpy sorted(&model, &DeviceTableModel::sorted);
    ASSERT_TRUE(model.sortByColumn(3));
    ASSERT_EQ(sorted.count(), 1);
    // sorted carries the column and the order that was just used.
    EXPECT_EQ(sorted[0][0].toInt(), 3);
    EXPECT_EQ(sorted[0][1].value<Qt::SortOrder>(), Qt::AscendingOrder);
    // The layout change remaps persistent indexes: the row follows the record, and the column
    // stays the same.
    EXPECT_EQ(kept.row(), 3);
    EXPECT_EQ(kept.column(), 2);
    EXPECT_EQ(kept.data().toString(), mac);
}

TEST_F(DeviceModel, HeaderClickOnAnEmptyTableOnlyTurnsTheDirection) {
    // On an empty table the click still succeeds. It turns only column 1's flag to 0, so that
    // column's next click is descending. The order reported is the direction just used: ascending.
    ASSERT_TRUE(model.sortByColumn(1));
    EXPECT_EQ(table.m_bSortAscending[1], 0);
    EXPECT_EQ(table.m_bSortAscending[0], 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(table.m_nSelected, -1);
    EXPECT_EQ(model.lastSortColumn(), 1);
    EXPECT_EQ(model.lastSortOrder(), Qt::AscendingOrder);
}

// A full table of varied records: names in both forms, few models (so that keys repeat), MACs
// and addresses at random.
std::vector<DEVICE_INFO> VariedDevices(int count, unsigned seed) {
    // A fixed seed gives the same table on every run, so a failure can be reproduced.
    std::mt19937 random(seed);
    auto byte = [&random] { return static_cast<std::uint8_t>(random() & 0xFF); };
    std::vector<DEVICE_INFO> out;
    for (int i = 0; i < count; ++i) {
        DEVICE_INFO d = SampleDevice(i);
        for (auto& b : d.Mac)
            b = byte();
        d.IpAddress[2] = byte();
        d.IpAddress[3] = byte();
        // With at most 256 records, i fits the byte exactly.
        d.IpAddress[1] = static_cast<std::uint8_t>(i);  // keeps MAC and address pairs apart
        // The model field is zeroed first because memcpy below copies no terminator. The zeros end
        // each name, and a shorter name leaves no bytes of the sample's model behind.
        std::memset(d.Model, 0, sizeof d.Model);
        // "nv-b2" differs from "NV-B2" only in case, and "NV-B20" extends "NV-B2", so the model
        // keys tie or nearly tie.
        const char* models[] = {"NV-B2", "NV-A1", "nv-b2", "NV-B20"};
        const char* model = models[random() % 4];
        std::memcpy(d.Model, model, std::strlen(model));
        // One record in four gets a UTF-16 name and one gets an empty name. The other two get an
        // 8-bit name ending in 'a' or in a byte above 0x7F.
        switch (random() % 4) {
            case 0:
                SetWideName(d, u"Halle " + std::u16string(1, char16_t(0x41 + random() % 26)));
                break;
            case 1:
                SetName(d, "");
                break;
            default:
                SetName(d, std::string("Cam ") + char('A' + random() % 26) +
                               char(random() % 2 ? 'a' : '\xE9'));
                break;
        }
        // Kinds 0, 1 and 2 occur.
        d.Kind = static_cast<std::uint8_t>(random() % 3);
        // About one record in five is locked.
        d.Locked = random() % 5 == 0;
        out.push_back(d);
    }
    return out;
}

bool SameRecords(const DEVICE_INFO* a, const DEVICE_INFO* b, int count) {
    // Compares the raw bytes of count records, so any differing byte makes them unequal.
    return std::memcmp(a, b, sizeof(DEVICE_INFO) * static_cast<std::size_t>(count)) == 0;
}

// The burst of a busy network: 256 devices, one refused, statuses changing, every column sorted
// both ways, a clear and a new discovery, under the model tester and a view that keeps a current
// row. Each sort leaves the rows in the order the engine's sort gives, in the direction of the
// column's flag.
TEST_F(DeviceModel, BurstSortsAndClearKeepTheModelConsistent) {
    // Installed before the tester is created, so every report the tester makes is captured; the
    // log is checked at the end of the test.
    ModelTesterLog log;
    // Warning mode reports a broken model rule as a warning message instead of stopping, so the
    // report reaches the log.
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // A view with a current index makes the sorts and the clear go through persistent-index
    // bookkeeping.
    QTreeView view;
    view.setModel(&model);

    const std::vector<DEVICE_INFO> devices = VariedDevices(MAX_DEVICES, 17);
    for (const DEVICE_INFO& d : devices)
        ASSERT_GE(Add(d), 0);
    ASSERT_EQ(model.rowCount(), MAX_DEVICES);
    DEVICE_INFO extra = SampleDevice(1);
    extra.IpAddress[0] = 10;
    // The 10 in the first address byte sets this record apart from every record already added, so
    // only the full table can refuse it.
    EXPECT_EQ(Add(extra), -1);  // the 257th
    EXPECT_EQ(model.rowCount(), MAX_DEVICES);
    // The view's current row and its MAC are remembered; after every sort, the current row must
    // still show that MAC.
    view.setCurrentIndex(model.index(100, 0));
    const QString currentMac = model.index(100, 2).data().toString();
    // A shown record and a failed one must come through every sort.
    Show(7);
    SetStatus(9, STATUS_FAILED);

    using Comparator = int (*)(const DEVICE_INFO&, const DEVICE_INFO&);
    // Comparators exist for the four default columns only, and the loop uses them only for column
    // < 4.
    const Comparator ascending[] = {CompareNameAscending, CompareModelAscending,
                                    CompareMacAscending, CompareIpAscending};
    const Comparator descending[] = {CompareNameDescending, CompareModelDescending,
                                     CompareMacDescending, CompareIpDescending};
    std::vector<DEVICE_INFO> expected(MAX_DEVICES);
    // Every flag starts ascending, and sorting one column leaves the others' flags alone. So each
    // column's two clicks give ascending and then descending, matching the order of up.
    for (int column = 0; column < DeviceTableModel::ColumnCount; ++column) {
        for (bool up : {true, false}) {
            SCOPED_TRACE(std::to_string(column) + (up ? " ascending" : " descending"));
            // The expected order is the engine's SortDevices applied to a copy of the current
            // table. Since each sort starts from the previous result, ties land where the engine
            // puts them.
            std::copy(table.m_Devices, table.m_Devices + MAX_DEVICES, expected.begin());
            SortDevices(expected.data(), MAX_DEVICES, column, up);
            ASSERT_TRUE(model.sortByColumn(column));
            EXPECT_EQ(model.lastSortOrder(), up ? Qt::AscendingOrder : Qt::DescendingOrder);
            // The table must be byte-equal to the engine's result, which fixes even the order of
            // tied records.
            EXPECT_TRUE(SameRecords(table.m_Devices, expected.data(), MAX_DEVICES));
            // Checks every adjacent pair; ASSERT stops at the first pair out of order and reports
            // its index.
            for (int i = 1; column < 4 && i < MAX_DEVICES; ++i) {
                const Comparator compare = up ? ascending[column] : descending[column];
                ASSERT_LE(compare(table.m_Devices[i - 1], table.m_Devices[i]), 0) << i;
            }
            ExpectRowsShowRecords();
            // The view's current index followed its record through the layout change.
            EXPECT_EQ(model.index(view.currentIndex().row(), 2).data().toString(), currentMac);
        }
    }
    // Names ascending: every UTF-16 name (first byte zero) before every 8-bit one.
    ASSERT_TRUE(model.sortByColumn(0));
    int firstEightBit = MAX_DEVICES;
    for (int i = 0; i < MAX_DEVICES; ++i) {
        if (table.m_Devices[i].Name[0] != 0) {
            // firstEightBit keeps the first row with an 8-bit name; any zero-first-byte name after
            // it fails.
            firstEightBit = std::min(firstEightBit, i);
        } else {
            EXPECT_LT(i, firstEightBit) << "a UTF-16 name after an 8-bit one";
        }
    }

    Clear();
    // The clear leaves the view with no current index.
    EXPECT_FALSE(view.currentIndex().isValid());
    for (int n = 1; n <= 5; ++n)
        Add(SampleDevice(n));
    Show(0);
    ASSERT_TRUE(model.sortByColumn(3));
    // The clear reset the flags, so these two clicks give ascending and then descending. Of .1 to
    // .5, .5 comes first.
    ASSERT_TRUE(model.sortByColumn(3));
    EXPECT_EQ(model.index(0, 3).data().toString().toStdString(), "192.168.1.5 (2001:db8::5)");
    // Any warning from the model tester during the whole burst fails the test; the messages are
    // joined into the failure text.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

}  // namespace
}  // namespace netvane::testing
