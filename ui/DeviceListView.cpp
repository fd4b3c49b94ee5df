/*
 * Implements the device list as a flat QTreeView over a DeviceTableModel, set directly or behind
 * one proxy model such as DeviceFilterModel. setModel finds the table model and the proxy and
 * keeps connections so that the sort arrow, the column widths and the selection follow the model's
 * changes. Rows and columns are translated between the view and the table through
 * recordRow/viewRow and sourceColumn/viewColumn. A header subclass flips the arrow's direction,
 * and a delegate paints rows from the model's colour roles rather than from the selection. Mouse,
 * keyboard and context-menu events are turned into signals; the view itself never sorts.
 */
#include "ui/DeviceListView.h"

#include <QAbstractProxyModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "ui/DeviceFilterModel.h"
#include "ui/DeviceTableModel.h"
#include "ui/RowColours.h"

namespace netvane::ui {
namespace {

// The header view draws an ascending order as an arrow that points down; the list shows an
// ascending sort with an arrow that points up.
class SortArrowHeader : public QHeaderView {
public:
    explicit SortArrowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The base fills the option from the header's state; only the two directions are swapped,
        // and no arrow stays none.
        if (option->sortIndicator == QStyleOptionHeader::SortDown)
            option->sortIndicator = QStyleOptionHeader::SortUp;
        else if (option->sortIndicator == QStyleOptionHeader::SortUp)
            option->sortIndicator = QStyleOptionHeader::SortDown;
    }
};

// Paints each row in its colours from the view's palette (disabled while the list is), with a
// readable text colour, and never the view's own selection.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        // With selection, focus and hover stripped the style paints no selection colour; the row's
        // own colours come from initStyleOption below.
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        QStyledItemDelegate::paint(painter, plain, index);
        // A row is marked when it is the shown record or one of several selected. A row painted as
        // Highlight is already told by its colour, so it gets no frame.
        const bool marked = index.data(DeviceTableModel::ShownRole).toBool() || inSelection(index);
        if (marked && paintOf(index) != RowPaint::Highlight)
            paintShownFrame(painter, option, index);
    }

protected:
    // A frame round the whole row in the row's text colour (readable on its background), two
    // pixels wide: the shown record, when its row keeps its own colour.
    void paintShownFrame(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
        QStyleOptionViewItem opt(option);
        // The overridden initStyleOption puts the row's readable text colour into the palette,
        // which is what the frame is drawn in.
        initStyleOption(&opt, index);
        const QColor colour = opt.palette.color(QPalette::Active, QPalette::Text);
        const QRect r = option.rect;
        const int w = 2;
        painter->save();
        painter->fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
        // bottom() is inclusive, so bottom() - w + 1 starts the last w pixels: a rect at top 0 and
        // height 20 has bottom 19, and the strip covers 18..19.
        painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
        // Side edges only on the first and last view column, so the cells' top and bottom strips
        // join into one frame round the row.
        if (index.column() == 0)
            painter->fillRect(QRect(r.left(), r.top(), w, r.height()), colour);
        if (index.column() == index.model()->columnCount() - 1)
            painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), colour);
        painter->restore();
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QPalette::ColorGroup group =
            m_view->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const RowColours colours = rowColours(paintOf(index), m_view->palette(), group);
        option->backgroundBrush = colours.background;
        // The same text colour in every group, also as HighlightedText, keeps the text readable on
        // the row's background whatever state the style paints in.
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setColor(g, QPalette::Text, colours.text);
            option->palette.setColor(g, QPalette::HighlightedText, colours.text);
        }
    }

private:
    // The row's colour rule; a plain row among several selected ones is highlighted.
    RowPaint paintOf(const QModelIndex& index) const {
        const QVariant paint = index.data(DeviceTableModel::RowPaintRole);
        const RowPaint rule =
            paint.isValid() ? static_cast<RowPaint>(paint.toInt()) : RowPaint::Default;
        // Only a plain row turns to Highlight in a multi-selection; a row with a colour of its own
        // keeps it and is framed instead.
        return rule == RowPaint::Default && inSelection(index) ? RowPaint::Highlight : rule;
    }
    // A selected row while more than one is selected.
    bool inSelection(const QModelIndex& index) const {
        const QItemSelectionModel* selection = m_view->selectionModel();
        // An unselected row is answered without counting the selection.
        if (selection == nullptr || !selection->isRowSelected(index.row(), index.parent()))
            return false;
        const QItemSelection ranges = selection->selection();
        int rows = 0;
        for (const QItemSelectionRange& range : ranges)
            rows += range.height();
        // The heights of the selection's ranges are summed; a sum of 1 means a single selected
        // row, which is painted as an ordinary row.
        return rows > 1;
    }

    QAbstractItemView* m_view;
};

bool isMenuKey(const QKeyEvent* event) {
    // The keypad modifier is ignored, so only the Menu key alone or Shift+F10 counts.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

}  // namespace

DeviceListView::DeviceListView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("deviceList"));
    setHeader(new SortArrowHeader(this));
    setItemDelegate(new RowDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Built-in sorting is off so a header click never sorts the model; the click goes out as
    // headerClicked instead.
    setSortingEnabled(false);
    // Sections must be clickable for sectionClicked to be emitted while sorting is off.
    header()->setSectionsClickable(true);
    // With sections fixed in place, visual and logical columns agree, so section numbers map
    // straight to view columns.
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The header sends its position in its viewport's coordinates; the signal carries it as a
        // global point.
        emit headerMenuRequested(header()->viewport()->mapToGlobal(pos));
    });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The section is turned into the DeviceTableModel's column, -1 when there is none.
        emit headerClicked(sourceColumn(section));
        // The header turns its own arrow on a click; the model's last sort decides.
        syncSortArrow();
    });
}

void DeviceListView::setModel(QAbstractItemModel* model) {
    // Connections to the previous model and selection model are dropped so that they no longer
    // drive this view.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QTreeView::setModel(model);
    // The table model is found either as the model itself or as the source of one proxy; with
    // neither, both stay null and the sort arrow, widths and keyboard-menu row are off.
    m_devices = qobject_cast<DeviceTableModel*>(model);
    m_proxy = m_devices ? nullptr : qobject_cast<QAbstractProxyModel*>(model);
    if (m_proxy)
        m_devices = qobject_cast<DeviceTableModel*>(m_proxy->sourceModel());
    if (!m_devices)
        m_proxy = nullptr;
    // QTreeView::setModel puts in a new selection model, so its signals are connected only after
    // that call.
    if (selectionModel()) {
        m_connections << connect(
            selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) { onSelectionChanged(selected); });
        m_connections << connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                                 [this](const QModelIndex& current) { onCurrentChanged(current); });
    }
    if (m_devices) {
        // A sort leaves the list without a selection of its own, as a list built anew.
        m_connections << connect(m_devices, &DeviceTableModel::sorted, this, [this] {
            // The selection is cleared before the arrow is synced, so no selected row is left over
            // from the old order.
            selectionModel()->clear();
            syncSortArrow();
        });
        // An append or a reset sets the model's last sort column to -1, so the arrow is synced on
        // both.
        m_connections << connect(m_devices, &QAbstractItemModel::rowsInserted, this,
                                 &DeviceListView::syncSortArrow);
        m_connections << connect(m_devices, &QAbstractItemModel::modelReset, this,
                                 &DeviceListView::syncSortArrow);
    }
    if (m_proxy) {
        // A column the filter passes anew comes in at its own width; the others keep theirs.
        m_connections << connect(m_proxy, &QAbstractItemModel::columnsInserted, this,
                                 [this](const QModelIndex&, int first, int last) {
                                     // New columns are sized from their nominal widths; scrolling
                                     // is done only while shown, when the geometry is meaningful.
                                     resizeColumns(first, last);
                                     syncSortArrow();
                                     if (isVisible())
                                         scrollToColumns(first, last);
                                 });
        // A removed column may be the sorted one, and then the arrow is hidden.
        m_connections << connect(m_proxy, &QAbstractItemModel::columnsRemoved, this,
                                 &DeviceListView::syncSortArrow);
    }
    // resetColumnWidths does nothing without a table model, and the arrow is then cleared.
    resetColumnWidths();
    syncSortArrow();
}

int DeviceListView::recordRow(int viewRow) const {
    // The bound is the view model's row count, so a row the filter hides has no view row to map.
    if (!model() || viewRow < 0 || viewRow >= model()->rowCount())
        return -1;
    // The proxy maps column 0 of the view row to its source row.
    return m_proxy ? m_proxy->mapToSource(m_proxy->index(viewRow, 0)).row() : viewRow;
}

int DeviceListView::viewRow(int recordRow) const {
    // Without a proxy the record and the view row are the same, within the model's rows.
    if (!m_proxy)
        return model() && recordRow >= 0 && recordRow < model()->rowCount() ? recordRow : -1;
    if (recordRow < 0 || recordRow >= m_devices->rowCount())
        return -1;
    // mapFromSource gives an invalid index for a record the filter drops, which gives -1.
    const QModelIndex index = m_proxy->mapFromSource(m_devices->index(recordRow, 0));
    return index.isValid() ? index.row() : -1;
}

void DeviceListView::setCurrentRecord(int recordRow) {
    const int row = viewRow(recordRow);
    if (row >= 0)
        setCurrentIndex(model()->index(row, 0));
    else if (selectionModel())
        selectionModel()->clear();
}

QList<int> DeviceListView::selectedRecords() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // selectedRows gives one index per fully selected row; the view rows are sorted first, so the
    // records come out in the list's order.
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    for (int& row : rows)
        row = recordRow(row);
    // Rows that map to no record are dropped.
    rows.removeAll(-1);
    return rows;
}

void DeviceListView::resetColumnWidths() {
    if (!m_devices)
        return;
    const QFontMetrics metrics = fontMetrics();
    // The average of the 52 letters, rounded to whole pixels.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average advance, and (x + 1) / 2 rounds it: letters totalling 364
    // px give 14, then 7, so a scale of 7/6. The average never counts below 1 px.
    double scale = std::max(1, (letters / 26 + 1) / 2) / 6.0;
    // Every column grows alike until any MAC address shows whole.
    int digit = 0;
    for (QChar c : QStringLiteral("0123456789abcdef"))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    // Twelve of the widest hex digit and five dashes, plus one pixel: with digits at 8 and a dash
    // at 4 that is 96 + 20 + 1 = 117.
    const int mac = 12 * digit + 5 * metrics.horizontalAdvance(QLatin1Char('-')) + 1;
    // The MAC column's scaled width must hold that text plus a margin on either side: 117 + 2 × 3
    // = 123 against a nominal 100 gives 1.23, if larger than the letter scale.
    scale = std::max(scale, double(mac + 2 * cellTextMargin()) /
                                DeviceTableModel::nominalColumnWidth(DeviceTableModel::MacColumn));
    m_widthScale = scale;
    resizeColumns(0, model()->columnCount() - 1);
}

void DeviceListView::resizeColumns(int first, int last) {
    for (int column = first; column <= last; ++column) {
        // A column with no source column gives a nominal width of 0 and keeps the width it has.
        const int nominal = DeviceTableModel::nominalColumnWidth(sourceColumn(column));
        if (nominal > 0)
            header()->resizeSection(column, qCeil(nominal * m_widthScale));
    }
}

void DeviceListView::scrollToColumns(int first, int last) {
    // Updating geometries first gives the new sections their positions and the scroll bar its
    // range before they are read.
    updateGeometries();
    const int left = header()->sectionPosition(first);
    const int right = header()->sectionPosition(last) + header()->sectionSize(last);
    QScrollBar* bar = horizontalScrollBar();
    // When the columns' right edge is past the viewport, scrolling brings it in, but never past
    // their left edge: a viewport of 400 at 0 and columns at 350..600 scroll to min(350, 200) =
    // 200.
    if (right - bar->value() > viewport()->width())
        bar->setValue(std::min(left, right - viewport()->width()));
    else if (left < bar->value())
        bar->setValue(left);
}

int DeviceListView::sourceColumn(int column) const {
    // Only a DeviceFilterModel knows its column mapping; any other proxy, or none, is taken as
    // passing the columns as they are.
    if (const auto* filter = qobject_cast<const DeviceFilterModel*>(m_proxy))
        return filter->sourceColumn(column);
    return m_devices && column >= 0 && column < model()->columnCount() ? column : -1;
}

int DeviceListView::viewColumn(int sourceColumn) const {
    if (const auto* filter = qobject_cast<const DeviceFilterModel*>(m_proxy))
        return filter->viewColumn(sourceColumn);
    return m_devices && sourceColumn >= 0 && sourceColumn < model()->columnCount() ? sourceColumn
                                                                                   : -1;
}

QString DeviceListView::toolTipFor(const QModelIndex& index) const {
    // An index of some other model gives no tooltip.
    if (!index.isValid() || index.model() != model())
        return QString();
    // The whole text is given only when it does not fit; the state text follows on a line of its
    // own.
    QString tip = isCutShort(index) ? index.data(Qt::DisplayRole).toString() : QString();
    const QString state = index.data(Qt::ToolTipRole).toString();
    if (!state.isEmpty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + state;
    return tip;
}

bool DeviceListView::isCutShort(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    // The room is the section width less the text margin on both sides, measured in the view's
    // font.
    const int room = header()->sectionSize(index.column()) - 2 * cellTextMargin();
    return fontMetrics().horizontalAdvance(text) > room;
}

int DeviceListView::cellTextMargin() const {
    // What the style keeps free on either side of a cell's text.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

bool DeviceListView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override keeps window shortcuts from taking Ctrl+C and the menu keys, so
        // keyPressEvent receives them.
        if (key->matches(QKeySequence::Copy) || isMenuKey(key)) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

bool DeviceListView::viewportEvent(QEvent* event) {
    // The tooltip is built here rather than from the model's tooltip role alone; an empty one
    // hides any tooltip shown, and the event is taken in either case.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = toolTipFor(index);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void DeviceListView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    // A new font changes letter widths, so the column widths are worked out again.
    if (event->type() == QEvent::FontChange)
        resetColumnWidths();
}

void DeviceListView::mousePressEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    const QModelIndex hit = indexAt(event->position().toPoint());
    // A left press reports its row once below, whether or not the selection moves.
    m_pressing = left;
    QTreeView::mousePressEvent(event);
    m_pressing = false;
    if (left && hit.isValid()) {
        // The row is remembered, so reportCurrent skips that row when a later signal tells of it
        // again.
        m_reported = model()->index(hit.row(), 0);
        emit rowClicked(recordRow(hit.row()));
    }
}

void DeviceListView::onSelectionChanged(const QItemSelection& selected) {
    // Every row's paint may change when the selection grows past one row or shrinks to one.
    viewport()->update();
    emit selectedRecordsChanged();
    if (m_pressing)
        return;
    const QModelIndex current = currentIndex();
    // Only a current row among the newly selected ones is reported: Ctrl+A adds rows but leaves
    // the current one as it was, so nothing is reported.
    if (current.isValid() && selected.contains(current.siblingAtColumn(0)))
        reportCurrent();
}

void DeviceListView::onCurrentChanged(const QModelIndex& current) {
    if (!current.isValid()) {
        // With no current row the memory is dropped, so the next current row is reported even if
        // it is the same one.
        m_reported = QPersistentModelIndex();
        return;
    }
    if (!m_pressing)
        reportCurrent();
}

// The current row once, however many of the selection model's signals tell of it.
void DeviceListView::reportCurrent() {
    const QModelIndex current = currentIndex().siblingAtColumn(0);
    // The same row, still selected, is not reported twice; after being deselected and selected
    // again it is reported.
    if (QModelIndex(m_reported) == current && selectionModel()->isRowSelected(current.row()))
        return;
    m_reported = current;
    emit rowClicked(recordRow(current.row()));
}

void DeviceListView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        emit copyRequested();
        return;
    }
    if (isMenuKey(event)) {
        event->accept();
        // Some platforms send a context-menu event for the Menu key before the key itself.
        if (event->key() == Qt::Key_Menu && std::exchange(m_menuKeyAnswered, false))
            return;
        requestMenuByKeyboard();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void DeviceListView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A mouse request outside the rows reports nothing.
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid())
            emit rowMenuRequested(recordRow(index.row()), event->globalPos());
        return;
    }
    // The Menu key on platforms that turn it into this event, or an assistive tool's request.
    // The key press that may follow at once is answered already.
    m_menuKeyAnswered = true;
    // The flag lasts only until the event loop turns, so a Menu key pressed later is not
    // swallowed.
    QTimer::singleShot(0, this, [this] { m_menuKeyAnswered = false; });
    requestMenuByKeyboard();
}

void DeviceListView::requestMenuByKeyboard() {
    // With a table model the menu row is the view row of the shown record, -1 when none is shown
    // or the filter hides it; otherwise the current row.
    const int row = m_devices ? viewRow(m_devices->shownRow()) : currentIndex().row();
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    // Scrolling first keeps the row's rect on screen, so the menu opens below the row and in view.
    scrollTo(index);
    emit rowMenuRequested(recordRow(row), viewport()->mapToGlobal(visualRect(index).bottomLeft()));
}

void DeviceListView::syncSortArrow() {
    // The model's last sort column is mapped to its view column; a model never sorted, one sorted
    // since changed, or a column not shown gives -1.
    const int column = m_devices ? viewColumn(m_devices->lastSortColumn()) : -1;
    if (column < 0) {
        header()->setSortIndicatorShown(false);
        // Clearing the indicator as well as hiding it leaves no column marked as sorted.
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header()->setSortIndicator(column, m_devices->lastSortOrder());
    header()->setSortIndicatorShown(true);
}

}  // namespace netvane::ui
