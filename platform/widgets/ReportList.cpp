/*
 * ListModel holds header texts and rows of cell strings, and data() asks its ListView for each
 * row's colours and tips. ListView turns toolkit events into dialog notifications through the
 * Notify callback (selection changes, clicks, header clicks, right clicks, tooltips) and asks the
 * CustomDraw callback for row colours, caching the answers for the span of one paintEvent.
 * RowDelegate paints each row: it fills the answered background, sets a text colour made readable
 * by ReadableText, and strips the selected, focus and hover states so the view's own selection
 * never shows. While the delegate builds its style option it mutes the model's colour roles, so
 * the base class does not override the colours paint() set.
 */
#include "platform/widgets/ReportList.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <set>
#include <utility>

#include "platform/widgets/Colours.h"

namespace platform {

// ---- ListModel --------------------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    // The header count decides the columns; a row may hold fewer cells, and text() reads missing
    // ones as empty.
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::BackgroundRole:
            // Colours are empty while muted or without a view; otherwise they are the dialog's
            // answers with defaults resolved.
            if (m_view && !m_view->colourRolesMuted)
                return QBrush(m_view->backgroundOf(index.row()));
            return QVariant();
        case Qt::ForegroundRole:
            if (m_view && !m_view->colourRolesMuted)
                return QBrush(m_view->textOf(index.row()));
            return QVariant();
        case Qt::ToolTipRole:
            if (m_view) {
                const QString tip = m_view->infoTip(index.row(), index.column(), false);
                // An empty tip becomes no value rather than an empty string.
                return tip.isEmpty() ? QVariant() : QVariant(tip);
            }
            return QVariant();
        case Qt::AccessibleDescriptionRole:
            if (m_view)
                return m_view->infoTip(index.row(), index.column(), true);
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return columnText(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return QVariant();
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

void ListModel::insertColumnAt(int column, const QString& text) {
    // Example: with 3 headers, column 7 becomes 3 (append) and -1 becomes 0.
    column = std::clamp(column, 0, static_cast<int>(m_headers.size()));
    beginInsertColumns(QModelIndex(), column, column);
    m_headers.insert(m_headers.begin() + column, text);
    for (auto& row : m_rows) {
        // Only rows that reach the new column get a cell inserted, shifting their later cells
        // right to follow the headers; shorter rows already read the new column as empty.
        if (static_cast<int>(row.size()) >= column)
            row.insert(row.begin() + column, QString());
    }
    endInsertColumns();
}

int ListModel::insertRowAt(int row, const QString& text) {
    // The clamped index is the one returned, so callers learn where the row really went.
    row = std::clamp(row, 0, static_cast<int>(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    // At least one cell, so cells[0] exists even before any column is added.
    std::vector<QString> cells(std::max<size_t>(1, m_headers.size()));
    cells[0] = text;
    m_rows.insert(m_rows.begin() + row, std::move(cells));
    endInsertRows();
    return row;
}

void ListModel::setText(int row, int column, const QString& text) {
    // Unknown rows and negative columns are ignored; a column past the row's end grows the row.
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0)
        return;
    auto& cells = m_rows[row];
    if (column >= static_cast<int>(cells.size()))
        cells.resize(column + 1);
    cells[column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

QString ListModel::text(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0)
        return QString();
    const auto& cells = m_rows[row];
    return column < static_cast<int>(cells.size()) ? cells[column] : QString();
}

QString ListModel::columnText(int column) const {
    if (column < 0 || column >= static_cast<int>(m_headers.size()))
        return QString();
    return m_headers[column];
}

void ListModel::removeAll() {
    // A reset drops every row at once; the headers stay.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// ---- ListView ---------------------------------------------------------------------------------

ListView::ListView(int id, Notify notify, Command command, CustomDraw customDraw, QWidget* parent)
    : QTreeView(parent),
      m_id(id),
      m_notify(std::move(notify)),
      m_command(std::move(command)),
      m_customDraw(std::move(customDraw)),
      m_model(new ListModel(this)) {
    // The model was built with the view as its ListView, not its parent, so this makes the view
    // own and delete it.
    m_model->setParent(this);
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Whatever still paints a selection paints it in the normal colours: the dialog decides
    // the highlight through custom draw.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Highlight, pal.color(group, QPalette::Base));
        pal.setColor(group, QPalette::HighlightedText, pal.color(group, QPalette::Text));
    }
    setPalette(pal);

    // Each deselected row is reported before each newly selected one, one LVN_ITEMCHANGED per row;
    // rowsOf collapses the per-column indexes to distinct rows. Example: moving from row 2 to row
    // 5 with 3 columns sends two notices, not six.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                auto rowsOf = [](const QItemSelection& sel) {
                    std::set<int> rows;
                    for (const QModelIndex& i : sel.indexes())
                        rows.insert(i.row());
                    return rows;
                };
                for (int row : rowsOf(deselected)) {
                    NMLISTVIEW nm;
                    nm.idFrom = m_id;
                    nm.code = LVN_ITEMCHANGED;
                    nm.iItem = row;
                    nm.uOldState = LVIS_SELECTED;
                    nm.uNewState = 0;
                    nm.uChanged = LVIF_STATE;
                    m_notify(&nm);
                }
                for (int row : rowsOf(selected)) {
                    NMLISTVIEW nm;
                    nm.idFrom = m_id;
                    nm.code = LVN_ITEMCHANGED;
                    nm.iItem = row;
                    nm.uOldState = 0;
                    // The newly selected row is reported as both selected and focused.
                    nm.uNewState = LVIS_SELECTED | LVIS_FOCUSED;
                    nm.uChanged = LVIF_STATE;
                    m_notify(&nm);
                }
            });
    // A header click reports the clicked column as iItem.
    connect(header(), &QHeaderView::sectionClicked, [this](int section) {
        NMHEADER nm;
        nm.idFrom = 0;  // the header notifies with control number 0
        nm.code = HDN_ITEMCLICK;
        nm.iItem = section;
        m_notify(&nm);
    });
}

// The first call in a cycle asks CDDS_PREPAINT once; each row is asked CDDS_ITEMPREPAINT only when
// that answer includes CDRF_NOTIFYITEMDRAW, otherwise both colours stay CLR_DEFAULT.
ListView::RowColours ListView::rowColours(int row) {
    if (!m_painting) {
        // Asked outside a paint: a custom-draw cycle of its own.
        m_prepaintAsked = false;
        m_cache.clear();
    }
    if (!m_prepaintAsked) {
        m_prepaintAsked = true;
        m_prepaint = m_customDraw(CDDS_PREPAINT, 0, nullptr, nullptr);
    }
    auto it = m_cache.find(row);
    if (it != m_cache.end())
        return it->second;
    RowColours c;
    if (m_prepaint & CDRF_NOTIFYITEMDRAW)
        m_customDraw(CDDS_ITEMPREPAINT, row, &c.text, &c.back);
    // Defaults are cached too, so each row is asked at most once per paint.
    m_cache[row] = c;
    return c;
}

void ListView::paintEvent(QPaintEvent* event) {
    // One custom-draw cycle per paint: the pre-paint question, then one question per row.
    m_prepaintAsked = false;
    // Resetting before the paint keeps answers from an earlier paint out; m_painting makes the
    // delegate's and model's calls share this cycle.
    m_cache.clear();
    m_painting = true;
    QTreeView::paintEvent(event);
    m_painting = false;
}

QPalette::ColorGroup ListView::colourGroup() const {
    // A focused and an unfocused enabled list both resolve from the Active group.
    return isEnabled() ? QPalette::Active : QPalette::Disabled;
}

std::pair<QColor, QColor> ListView::answeredColours(int row, QPalette::ColorGroup group) {
    const RowColours c = rowColours(row);
    // CLR_DEFAULT takes the group's Base or Text; any other value is converted from 0x00BBGGRR.
    const QColor back =
        c.back == CLR_DEFAULT ? palette().color(group, QPalette::Base) : ToQColor(c.back);
    const QColor text =
        c.text == CLR_DEFAULT ? palette().color(group, QPalette::Text) : ToQColor(c.text);
    return {back, text};
}

QColor ListView::backgroundOf(int row) {
    return answeredColours(row, colourGroup()).first;
}

QColor ListView::textOf(int row) {
    return answeredColours(row, colourGroup()).second;
}

QColor ListView::paintedTextOf(int row) {
    const auto [back, text] = answeredColours(row, colourGroup());
    // A disabled list asks for dimmed text, kept readable but fainter.
    return ReadableText(text, back, colourGroup() == QPalette::Disabled);
}

bool ListView::isCutShort(int row, int column) const {
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return false;
    const QString text = m_model->text(row, column);
    if (text.isEmpty())
        return false;
    // The room a cell's text has: the column less the margins the style keeps on either side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Example: a 100-pixel column with a metric of 2 gives margin 3 and room 94, so a 120-pixel
    // text is cut short.
    const int room = header()->sectionSize(column) - 2 * margin;
    return fontMetrics().horizontalAdvance(text) > room;
}

QString ListView::infoTip(int row, int column, bool describe) {
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= m_model->columnCount())
        return QString();
    NMLVGETINFOTIP nm;
    nm.idFrom = m_id;
    nm.code = LVN_GETINFOTIP;
    nm.iItem = row;
    nm.iSubItem = column;
    // A cut-short cell, when not describing, starts the tip as its whole text for the dialog to
    // extend; otherwise LVGIT_UNFOLDED is flagged.
    if (!describe && isCutShort(row, column))
        nm.text = m_model->text(row, column).toStdString();
    else
        nm.dwFlags = LVGIT_UNFOLDED;
    m_notify(&nm);
    // The tip is whatever text the dialog leaves in the structure.
    return QString::fromStdString(nm.text);
}

void ListView::contextMenuEvent(QContextMenuEvent* event) {
    NMITEMACTIVATE nm;
    nm.idFrom = m_id;
    nm.code = NM_RCLICK;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(event->pos());
        // Off the rows, iItem is -1 and iSubItem 0.
        nm.iItem = index.isValid() ? index.row() : -1;
        nm.iSubItem = index.isValid() ? index.column() : 0;
    } else {
        // The menu key: the dialog decides the row; the menu opens below the focused row.
        nm.byKeyboard = TRUE;
        const QModelIndex current = currentIndex();
        if (current.isValid())
            at = viewport()->mapToGlobal(visualRect(current).bottomLeft());
        else
            at = viewport()->mapToGlobal(QPoint(0, 0));
    }
    nm.ptAction.x = at.x();
    nm.ptAction.y = at.y();
    // Accepting keeps the event from reaching parent widgets.
    event->accept();
    m_notify(&nm);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    // The copy shortcut is consumed even without a command handler, so the base view never sees
    // it.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        if (m_command)
            m_command(ID_EDIT_COPY);
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool ListView::viewportEvent(QEvent* event) {
    // Tooltips are built here through infoTip, not from ToolTipRole; an empty tip hides any tip
    // still showing, and the cell's rect hides a shown one when the pointer leaves that cell.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip =
            index.isValid() ? infoTip(index.row(), index.column(), false) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void ListView::mousePressEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    const QPoint pos = event->position().toPoint();
    // The base runs first, so a selection change and its LVN_ITEMCHANGED come before NM_CLICK;
    // only left presses send NM_CLICK.
    QTreeView::mousePressEvent(event);
    if (!left)
        return;
    const QModelIndex index = indexAt(pos);
    NMITEMACTIVATE nm;
    nm.idFrom = m_id;
    nm.code = NM_CLICK;
    nm.iItem = index.isValid() ? index.row() : -1;
    nm.iSubItem = index.isValid() ? index.column() : 0;
    m_notify(&nm);
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // Removing these states keeps the style from drawing any selection, focus or hover highlight.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    // Example: a navy background with CLR_DEFAULT text takes the palette text; if that falls below
    // kMinimumContrast on navy, ReadableText gives black or white, whichever contrasts more.
    const auto [back, answered] = m_view->answeredColours(index.row(), group);
    const QColor text = ReadableText(answered, back, group == QPalette::Disabled);
    // The background is filled here, since the muted colour roles leave the base paint no
    // background brush.
    painter->fillRect(opt.rect, back);
    // The text colour is always set: the palette's own may be unreadable on the row's colour.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        opt.palette.setColor(g, QPalette::Text, text);
        opt.palette.setColor(g, QPalette::HighlightedText, text);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

void RowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // paint() has drawn the row's colours already, from the paint's own custom-draw cycle.
    m_view->colourRolesMuted = true;
    QStyledItemDelegate::initStyleOption(option, index);
    m_view->colourRolesMuted = false;
}

}  // namespace platform
