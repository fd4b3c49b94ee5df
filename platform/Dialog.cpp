/*
 * Builds Qt widgets from a dialog template and drives them through the CDialog, CWnd and CMenu
 * calls. DialogImpl::Build makes one Control per template item and sizes everything in dialog
 * units taken from the font. It wires each widget's signals back as WM_COMMAND and WM_NOTIFY
 * messages, which CDialog::Dispatch routes through the message map before its default handling.
 * List controls keep their rows in a ListModel and ask the dialog for row colours by custom draw
 * once per paint. m_muted counts nested sections (building, list changes, destruction) during
 * which no command or notification reaches the dialog. DoModal and CreateModeless both build, call
 * OnInitDialog and show; EndDialog ends the modal loop or hides a modeless window.
 */
#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <climits>
#include <set>

#include "platform/App.h"
#include "platform/DialogImpl.h"
#include "platform/Internal.h"

using res::CtrlKind;

namespace platform {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ToColorRef(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// The handler is a function-local static, so it exists before any dialog. When set, DoModal calls
// it instead of running an event loop and takes its return value as the dialog result.
std::function<int(CDialog&)>& ModalHandler() {
    static std::function<int(CDialog&)> handler;
    return handler;
}

namespace testing {
// An empty function brings the real modal loop back, because DoModal tests the handler for
// emptiness.
void SetModalHandler(std::function<int(CDialog&)> handler) {
    ModalHandler() = std::move(handler);
}
}  // namespace testing

// ---- ListModel --------------------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows and columns, and any valid parent reports
    // none, so the tree view never nests rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

// Only display text is served. A cell beyond a row's stored length reads as an empty string
// through text().
QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return text(index.row(), index.column());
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

// The column is clamped to 0 through the header count, so -1 inserts first and a large index
// appends. A row too short to reach the position gets no cell there and stays short; it reads as
// empty in the new column.
void ListModel::insertColumnAt(int column, const QString& text) {
    column = std::clamp(column, 0, static_cast<int>(m_headers.size()));
    beginInsertColumns(QModelIndex(), column, column);
    m_headers.insert(m_headers.begin() + column, text);
    for (auto& row : m_rows) {
        if (static_cast<int>(row.size()) >= column)
            row.insert(row.begin() + column, QString());
    }
    endInsertColumns();
}

// Returns where the row actually went: with 3 rows, a request for row 10 lands at 3. The row gets
// one cell per column, and at least one, so column 0 holds the item text even before any column
// exists.
int ListModel::insertRowAt(int row, const QString& text) {
    row = std::clamp(row, 0, static_cast<int>(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    std::vector<QString> cells(std::max<size_t>(1, m_headers.size()));
    cells[0] = text;
    m_rows.insert(m_rows.begin() + row, std::move(cells));
    endInsertRows();
    return row;
}

// A short row is grown to reach the column, so a sub-item can be set beyond the column count. A
// bad row or a negative column is ignored and sends no dataChanged.
void ListModel::setText(int row, int column, const QString& text) {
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

// This is a model reset rather than a row removal, so attached views drop what they kept about the
// rows, including the selection.
void ListModel::removeAll() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// ---- ListView ---------------------------------------------------------------------------------

ListView::ListView(DialogImpl* dlg, int id, QWidget* parent)
    : QTreeView(parent), m_dlg(dlg), m_id(id), m_model(new ListModel) {
    // The view parents the model, so the model is deleted with the view.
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
    // Header clicks become HDN_ITEMCLICK notifications further down. Columns cannot be moved, and
    // the last one does not stretch, so the widths stay as set.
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

    // Turns selection changes into LVN_ITEMCHANGED notifications: first one per deselected row,
    // then one per selected row. Each row is reported once even though the selection holds one
    // index per column. Moving the selection from row 2 to row 5 sends a clear for 2, then
    // selected-and-focused for 5.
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
                    m_dlg->Notify(&nm);
                }
                for (int row : rowsOf(selected)) {
                    NMLISTVIEW nm;
                    nm.idFrom = m_id;
                    nm.code = LVN_ITEMCHANGED;
                    nm.iItem = row;
                    nm.uOldState = 0;
                    nm.uNewState = LVIS_SELECTED | LVIS_FOCUSED;
                    nm.uChanged = LVIF_STATE;
                    m_dlg->Notify(&nm);
                }
            });
    connect(header(), &QHeaderView::sectionClicked, [this](int section) {
        NMHEADER nm;
        nm.idFrom = 0;  // the header notifies with control number 0
        nm.code = HDN_ITEMCLICK;
        nm.iItem = section;
        m_dlg->Notify(&nm);
    });
}

// Asks the pre-paint question at most once per paint and each row's colours at most once, caching
// the answers. Rows are asked only when the pre-paint answer requested item notifications;
// otherwise they keep RowColours' defaults.
ListView::RowColours ListView::rowColours(int row) {
    if (!m_prepaintAsked) {
        m_prepaintAsked = true;
        m_prepaint = m_dlg->CustomDraw(m_id, CDDS_PREPAINT, 0, nullptr, nullptr);
    }
    auto it = m_cache.find(row);
    if (it != m_cache.end())
        return it->second;
    RowColours c;
    if (m_prepaint & CDRF_NOTIFYITEMDRAW)
        m_dlg->CustomDraw(m_id, CDDS_ITEMPREPAINT, row, &c.text, &c.back);
    m_cache[row] = c;
    return c;
}

void ListView::paintEvent(QPaintEvent* event) {
    // One custom-draw cycle per paint: the pre-paint question, then one question per row.
    m_prepaintAsked = false;
    m_cache.clear();
    QTreeView::paintEvent(event);
}

// NM_CLICK goes out after the base class has handled the press, so the dialog already sees the
// selection the click made. A click below the last row reports item -1.
void ListView::mousePressEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    const QPoint pos = event->position().toPoint();
    QTreeView::mousePressEvent(event);
    if (!left)
        return;
    const QModelIndex index = indexAt(pos);
    NMITEMACTIVATE nm;
    nm.idFrom = m_id;
    nm.code = NM_CLICK;
    nm.iItem = index.isValid() ? index.row() : -1;
    nm.iSubItem = index.isValid() ? index.column() : 0;
    m_dlg->Notify(&nm);
}

// Selection, focus and hover states are removed, so the style never draws its own highlight.
// Background and text colours come from custom draw; CLR_DEFAULT means the palette's Base or Text
// of the active group, or of the disabled group when the view is disabled.
void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const ListView::RowColours c = m_view->rowColours(index.row());
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    const QColor back =
        c.back == CLR_DEFAULT ? m_view->palette().color(group, QPalette::Base) : ToQColor(c.back);
    const QColor text =
        c.text == CLR_DEFAULT ? m_view->palette().color(group, QPalette::Text) : ToQColor(c.text);
    painter->fillRect(opt.rect, back);
    if (c.text != CLR_DEFAULT) {
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            opt.palette.setColor(g, QPalette::Text, text);
            opt.palette.setColor(g, QPalette::HighlightedText, text);
        }
    }
    // Records, per row, the colours that row was last painted in.
    m_view->painted[index.row()] = {ToColorRef(text), ToColorRef(back)};
    QStyledItemDelegate::paint(painter, opt, index);
}

namespace {

// Our radio buttons keep their groups themselves rather than by the toolkit's exclusive
// groups, which the toolkit would report as check boxes: they say they are radio buttons.
class AccessibleRadio : public QAccessibleWidget {
public:
    explicit AccessibleRadio(RadioButton* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.checkable = true;
        st.checked = radio()->isChecked();
        return st;
    }
    // Without an explicit accessible name, the caption is used with each mnemonic '&' removed.
    // "&Fast" reads "Fast", and "A&&B" reads "A&B", because only an '&' not followed by another
    // '&' is dropped.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && radio()->accessibleName().isEmpty()) {
            QString name = radio()->text();
            name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return name;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && radio()->isEnabled())
            radio()->click();  // as a click does: checks it, clears the group, notifies
        else
            QAccessibleWidget::doAction(action);
    }

private:
    RadioButton* radio() const { return static_cast<RadioButton*>(widget()); }
};

// Supplies interfaces only for IP address controls and for these radio buttons. Returning nullptr
// lets the toolkit build its usual interface for every other object.
QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    if (QAccessibleInterface* ip = AccessibleIpAddressFor(object))
        return ip;
    if (auto* radio = dynamic_cast<RadioButton*>(object))
        return new AccessibleRadio(radio);
    return nullptr;
}

}  // namespace

// Installs the factory once per process; later calls do nothing.
void InstallAccessibleFactory() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(accessibleFactory);
    installed = true;
}

// ---- RadioButton, DialogWindow ----------------------------------------------------------------

void RadioButton::keyPressEvent(QKeyEvent* event) {
    // When onArrow is set and no modifier is held, the arrow keys move within the radio group: Up
    // or Left goes back, Down or Right goes forward. Every other key takes the toolkit's default
    // handling.
    if (onArrow && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                onArrow(false);
                return;
            case Qt::Key_Down:
            case Qt::Key_Right:
                onArrow(true);
                return;
            default:
                break;
        }
    }
    QRadioButton::keyPressEvent(event);
}

// Escape that reaches QDialog through reject() takes the same route as the key handler, so QDialog
// never closes the window by itself.
void DialogWindow::reject() {
    m_impl->EscapePressed();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The window stays unless the dialog's handler ends the dialog, which hides it.
    event->ignore();
    m_impl->CloseRequested();
}

// Only plain Escape and plain or keypad Enter are taken here. Shift+Enter, Ctrl+Enter and other
// combinations go to QDialog.
void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_impl->EscapePressed();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A push button with the focus has taken its own Enter already; from anywhere else
        // Enter presses the template's default button.
        event->accept();
        m_impl->EnterPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A right-click anywhere in the dialog opens the system menu at the pointer; nothing opens when
// the template has no system menu.
void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    m_impl->OpenSystemMenu(event->globalPos());
    event->accept();
}

// While minimised, the dialog still gets WM_PAINT, after the usual painting.
void DialogWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (isMinimized())
        m_impl->PaintWhileMinimised();
}

// ---- DialogImpl -------------------------------------------------------------------------------

DialogImpl::~DialogImpl() {
    DestroyWidgets();
}

// Column widths are given for a horizontal dialog unit of kReferenceUnitX pixels and scale with
// the current unit. ListGetColumnWidth reverses this conversion.
int DialogImpl::ColumnPixels(int width) const {
    return qRound(width * m_duX / kReferenceUnitX);
}

// Converts dialog units to the nearest whole pixel: with m_duX at 1.75, 10 units give 17.5, which
// rounds to 18 pixels.
int DialogImpl::px(double dluX) const {
    return qRound(dluX * m_duX);
}
int DialogImpl::py(double dluY) const {
    return qRound(dluY * m_duY);
}

namespace {

QString qs(const char* text) {
    return QString::fromUtf8(text ? text : "");
}
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A big icon prefers the 32-pixel image and a small icon the 16-pixel one, each falling back to
// the other size. An icon with neither image gives a null pixmap.
QPixmap iconPixmap(HICON icon, bool big) {
    if (!icon)
        return QPixmap();
    const char* const* xpm =
        big ? (icon->xpm32 ? icon->xpm32 : icon->xpm16) : (icon->xpm16 ? icon->xpm16 : icon->xpm32);
    return xpm ? QPixmap(xpm) : QPixmap();
}

}  // namespace

// Rebuilds the whole window from the template named by the owner's template id. It is muted
// throughout, so nothing created here notifies the dialog. It returns false, with no window, when
// no template has that id. m_ended and m_result are reset for the new run.
bool DialogImpl::Build(QWidget* ownerWindow) {
    DestroyWidgets();
    m_tpl = res::FindDialogTemplate(static_cast<int>(m_owner->GetTemplateId()));
    if (!m_tpl)
        return false;
    const res::DialogTemplate& t = *m_tpl;
    ++m_muted;
    // Before any control exists: the toolkit may ask for a control's interface as it is made.
    InstallAccessibleFactory();

    // A system menu also brings the close button; without DS_SYSMENU the title bar has neither.
    m_hasSysMenu = (t.style & res::DS_SYSMENU) != 0;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_hasSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & res::DS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    m_window = new DialogWindow(this, ownerWindow, flags);
    m_window->setWindowTitle(qs(t.caption));
    m_window->setSizeGripEnabled(false);

    // A radio starts a new group when it has ST_GROUP or follows a control that is not a radio. A
    // template with radio, radio, edit, radio gives groups 0, 0 and 1.
    int group = -1;
    int groupCount = 0;
    bool previousWasRadio = false;
    for (int i = 0; i < t.itemCount; ++i) {
        const res::DialogItem& item = t.items[i];
        Control c;
        c.id = item.id;
        c.kind = item.kind;
        c.style = item.style;
        QWidget* w = nullptr;
        const QString text = qs(item.text);
        const int id = item.id;
        switch (item.kind) {
            case CtrlKind::Static: {
                auto* label = new QLabel(text, m_window);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setWordWrap(item.h >= 16);  // more than one line high: wraps
                label->setTextFormat(Qt::PlainText);
                w = label;
                break;
            }
            case CtrlKind::ListView: {
                auto* list = new ListView(this, id, m_window);
                w = list;
                break;
            }
            case CtrlKind::Progress: {
                auto* bar = new QProgressBar(m_window);
                bar->setTextVisible(false);
                bar->setRange(0, 100);
                bar->setValue(0);
                w = bar;
                break;
            }
            // Only a choice the user makes (activated) sends CBN_SELCHANGE; a selection set from
            // code stays silent.
            case CtrlKind::Combo: {
                auto* combo = new QComboBox(m_window);
                combo->setEditable(false);
                QObject::connect(combo, &QComboBox::activated,
                                 [this, id](int) { Command(CBN_SELCHANGE, id); });
                w = combo;
                break;
            }
            case CtrlKind::GroupBox:
                w = new QGroupBox(text, m_window);
                break;
            case CtrlKind::Radio: {
                auto* radio = new RadioButton(text, m_window);
                // The toolkit's auto-exclusive grouping is off; radioGroup and UserCheckRadio keep
                // the groups instead.
                radio->setAutoExclusive(false);
                // Opaque, so that a group box line behind a radio caption is hidden.
                radio->setAutoFillBackground(true);
                QObject::connect(radio, &QAbstractButton::clicked,
                                 [this, id](bool) { UserCheckRadio(id); });
                radio->onArrow = [this, id](bool forward) { MoveInRadioGroup(id, forward); };
                if ((item.style & res::ST_GROUP) || !previousWasRadio)
                    group = groupCount++;
                c.radioGroup = group;
                w = radio;
                break;
            }
            case CtrlKind::IpAddress: {
                auto* ip = new IpAddressEdit(m_window);
                ip->onChanged = [this, id] { Command(EN_CHANGE, id); };
                w = ip;
                break;
            }
            // textChanged also fires for text set from code, so EN_CHANGE follows SetWindowText as
            // well as typing, except while the dialog is muted.
            case CtrlKind::Edit: {
                auto* edit = new QLineEdit(text, m_window);
                QObject::connect(edit, &QLineEdit::textChanged,
                                 [this, id](const QString&) { Command(EN_CHANGE, id); });
                QObject::connect(edit, &QLineEdit::textEdited, [this, id](const QString&) {
                    // Text set from code may be longer than the limit; once the user
                    // shortens it the limit applies again.
                    Control* ctl = Find(id);
                    auto* e = ctl ? qobject_cast<QLineEdit*>(ctl->widget) : nullptr;
                    if (e && ctl->limit >= 0)
                        e->setMaxLength(std::max<int>(ctl->limit, e->text().size()));
                });
                w = edit;
                break;
            }
            case CtrlKind::Button:
            case CtrlKind::DefButton: {
                auto* button = new QPushButton(text, m_window);
                if (item.kind == CtrlKind::DefButton)
                    button->setDefault(true);
                QObject::connect(button, &QAbstractButton::clicked,
                                 [this, id](bool) { Command(BN_CLICKED, id); });
                w = button;
                break;
            }
            case CtrlKind::Icon: {
                auto* label = new QLabel(m_window);
                // The Icon item's text carries the icon's resource number. A number with no
                // 32-pixel image leaves the label empty.
                const int iconId = text.toInt();
                if (const char* const* xpm = res::FindIconXpm(iconId, 32))
                    label->setPixmap(QPixmap(xpm));
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = label;
                break;
            }
            case CtrlKind::BlackRect: {
                auto* frame = new QFrame(m_window);
                frame->setAutoFillBackground(true);
                QPalette pal = frame->palette();
                pal.setColor(QPalette::Window, Qt::black);
                frame->setPalette(pal);
                w = frame;
                break;
            }
        }
        previousWasRadio = item.kind == CtrlKind::Radio;

        // Display-only kinds never take focus. Other kinds take focus from Tab only when they have
        // ST_TABSTOP, and from a click always.
        switch (item.kind) {
            case CtrlKind::Static:
            case CtrlKind::Progress:
            case CtrlKind::GroupBox:
            case CtrlKind::Icon:
            case CtrlKind::BlackRect:
                w->setFocusPolicy(Qt::NoFocus);
                break;
            default:
                w->setFocusPolicy((item.style & res::ST_TABSTOP) ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
                break;
        }
        // The IP control's first field gets the same focus policy as the control, so it follows
        // the template's tab stop setting as well.
        if (item.kind == CtrlKind::IpAddress)
            static_cast<IpAddressEdit*>(w)->field(0)->setFocusPolicy(w->focusPolicy());
        if (item.style & res::ST_DISABLED)
            w->setEnabled(false);
        // Set the control's own visibility flag now, so that it reads right before the
        // dialog is shown.
        w->setVisible((item.style & res::ST_HIDDEN) == 0);
        c.widget = w;
        m_controls.push_back(c);
    }

    // Dialog units from the dialog's font, then the geometry of every control.
    ComputeDialogUnits();
    // The window has a fixed size; the absolute geometry set by PlaceControl is never laid out
    // again.
    m_window->setFixedSize(px(t.w), py(t.h));
    // Controls are placed only after the units are final, because the units depend on every
    // caption.
    for (int i = 0; i < t.itemCount; ++i)
        PlaceControl(i);
    SetUpAccessibility();

    // Initialisation data of the template: combo box items, with no selection.
    for (int i = 0; i < t.comboInitCount; ++i) {
        Control* c = Find(t.comboInit[i].id);
        if (c && c->kind == CtrlKind::Combo) {
            auto* combo = static_cast<QComboBox*>(c->widget);
            // The previous index is restored after each add, because adding to an empty box would
            // select the new item.
            const int selection = combo->currentIndex();
            combo->addItem(qs(t.comboInit[i].text));
            combo->setCurrentIndex(selection);
        }
    }

    // Tab order is template order over the tab stops.
    QWidget* previous = nullptr;
    for (const Control& c : m_controls) {
        if (!(c.style & res::ST_TABSTOP))
            continue;
        // A tab stop on a display-only control is left out of the tab order.
        if (c.widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, c.widget);
        previous = c.widget;
    }

    // System menu.
    m_menu.clear();
    // The three default items come first, and GetSystemMenu(TRUE) trims the menu back to them.
    // Alt+Space opens the menu at the window's top-left corner.
    if (m_hasSysMenu) {
        m_menu.push_back({SC_RESTORE, "&Restore", false});
        m_menu.push_back({SC_MINIMIZE, "Mi&nimize", false});
        m_menu.push_back({SC_CLOSE, "&Close", false});
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), m_window);
        QObject::connect(shortcut, &QShortcut::activated,
                         [this] { OpenSystemMenu(m_window->mapToGlobal(QPoint(0, 0))); });
    }

    // Position: centred on the screen, or placed relative to the owner's client area.
    QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    // DS_CENTER centres the window on the available area of the owner's screen, or of the primary
    // screen without an owner. Otherwise the template's x and y are measured from the owner's
    // top-left corner, or from the screen origin when there is no owner.
    if (t.style & res::DS_CENTER) {
        if (screen) {
            const QRect area = screen->availableGeometry();
            m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    } else if (ownerWindow) {
        m_window->move(ownerWindow->mapToGlobal(QPoint(px(t.x), py(t.y))));
    } else {
        m_window->move(px(t.x), py(t.y));
    }

    // A single icon serves both sizes: a lone small icon also supplies the big pixmap, and a lone
    // big icon the small one.
    if (m_bigIcon || m_smallIcon) {
        QIcon icon;
        icon.addPixmap(iconPixmap(m_bigIcon ? m_bigIcon : m_smallIcon, true));
        icon.addPixmap(iconPixmap(m_smallIcon ? m_smallIcon : m_bigIcon, false));
        m_window->setWindowIcon(icon);
    }
    m_ended = false;
    m_result = 0;
    --m_muted;
    return true;
}

namespace {

// A caption as a person reads it: without the mnemonic marks ("&&" is a literal '&') and
// without the blanks that only space it from its neighbour.
QString plainCaption(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // "&&" adds one '&' and skips both characters, while a lone '&' is dropped: " Save &&
            // &Quit " becomes "Save & Quit".
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out.trimmed();
}

// These kinds show their own text. SetUpAccessibility names them by that text rather than by a
// preceding label, and PlaceControl widens all of them except group boxes.
bool hasCaption(CtrlKind kind) {
    switch (kind) {
        case CtrlKind::Static:
        case CtrlKind::GroupBox:
        case CtrlKind::Radio:
        case CtrlKind::Button:
        case CtrlKind::DefButton:
            return true;
        default:
            return false;
    }
}

// Edges count as inside, all in dialog units: a box at x 10 and width 50 contains a control
// running from x 10 to 60.
bool contains(const res::DialogItem& outer, const res::DialogItem& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Dialog units from the right edge of `item` that its caption may take as well: up to the next
// control on the same line, the inside of the group box around it, or the dialog's edge.
double roomToTheRight(const res::DialogTemplate& t, int index) {
    const res::DialogItem& r = t.items[index];
    double limit = t.w - 2;
    for (int j = 0; j < t.itemCount; ++j) {
        const res::DialogItem& o = t.items[j];
        if (j == index)
            continue;
        if (o.kind == CtrlKind::GroupBox && contains(o, r)) {
            limit = std::min<double>(limit, o.x + o.w - 3);
            continue;
        }
        // Two items share a line when each starts above the other's bottom; items whose edges only
        // touch do not.
        const bool sameLine = r.y < o.y + o.h && o.y < r.y + r.h;
        if (sameLine && o.x > r.x)
            limit = std::min<double>(limit, o.x - 1);
    }
    // The room is never less than the item's own width. An item at x 10, width 40, with the next
    // control on its line at x 60, gets 60 - 1 - 10 = 49 units.
    return std::max<double>(r.w, limit - r.x);
}

}  // namespace

// Returns the pixels the caption needs in the control's font; 0 means no demand (wrapping statics,
// untitled group boxes and the other kinds). A push button needs its text without mnemonic marks
// plus twice the style's button margin and twice its frame width.
int DialogImpl::CaptionWidth(int index) const {
    const res::DialogItem& item = m_tpl->items[index];
    QWidget* w = m_controls[index].widget;
    const QFontMetrics fm(w->font());
    switch (item.kind) {
        case CtrlKind::Static:
            if (item.h >= 16)
                return 0;  // a text that wraps
            return fm.horizontalAdvance(static_cast<QLabel*>(w)->text().trimmed()) + 1;
        case CtrlKind::Radio:
            return w->sizeHint().width();
        case CtrlKind::GroupBox:
            return static_cast<QGroupBox*>(w)->title().isEmpty() ? 0 : w->minimumSizeHint().width();
        case CtrlKind::Button:
        case CtrlKind::DefButton: {
            const QStyle* style = w->style();
            return fm.horizontalAdvance(plainCaption(static_cast<QPushButton*>(w)->text())) +
                   2 * style->pixelMetric(QStyle::PM_ButtonMargin) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        }
        default:
            return 0;
    }
}

void DialogImpl::ComputeDialogUnits() {
    const res::DialogTemplate& t = *m_tpl;
    // A dialog unit is a quarter of the font's average character width across and an eighth
    // of its height down. The average is taken over the 52 letters, rounded to whole pixels,
    // as dialog layouts expect; the font's declared average is narrower for many fonts and
    // would clip the texts. The dialog's font is the application's, so a larger desktop font
    // makes a larger dialog.
    const QFontMetrics fm(m_window->font());
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half of the 52-letter advance divided by 26, rounded up at half: a 338-pixel run gives (13 +
    // 1) / 2 = 7.
    const int averageWidth = std::max(1, (letters / 26 + 1) / 2);
    // With an average width of 7 pixels, one horizontal unit is 1.75 pixels; a 16-pixel font
    // height gives 2 pixels per vertical unit.
    m_duX = averageWidth / 4.0;
    m_duY = fm.height() / 8.0;
    // Templates are drawn for a narrow font. Where this font's captions would not fit, every
    // horizontal dialog unit grows alike, so the dialog keeps its proportions: a caption may
    // use the free room to its right, and the units grow until the widest caption fits there.
    for (int i = 0; i < t.itemCount; ++i) {
        const int need = CaptionWidth(i);
        // need / room is the unit at which the caption just fits. A 120-pixel caption with 60
        // units of room asks for 2.0 pixels per unit, and the largest such demand wins.
        if (need > 0)
            m_duX = std::max(m_duX, need / roomToTheRight(t, i));
    }
}

void DialogImpl::PlaceControl(int index) {
    const res::DialogItem& item = m_tpl->items[index];
    QWidget* w = m_controls[index].widget;
    // Later controls lie above earlier ones, as they are created later.
    const int x0 = px(item.x), y0 = py(item.y);
    // Each edge is rounded on its own, so controls that share an edge in dialog units share it in
    // pixels. Every size is at least one pixel.
    int width = std::max(1, px(item.x + item.w) - x0);
    int height = std::max(1, py(item.y + item.h) - y0);
    // A caption wider than its box takes the room beside it (found when the units were set).
    if (hasCaption(item.kind) && item.kind != CtrlKind::GroupBox) {
        const int need = CaptionWidth(index);
        // The widening stops at the room found by roomToTheRight, converted to pixels. The units
        // were grown for that room, so the caption normally fits.
        if (need > width)
            width = std::min(need, px(item.x + roomToTheRight(*m_tpl, index)) - x0);
    }
    if (item.kind == CtrlKind::Combo)
        height = w->sizeHint().height();  // the closed box
    // An icon label is never smaller than its image.
    if (item.kind == CtrlKind::Icon) {
        const QPixmap pm = static_cast<QLabel*>(w)->pixmap();
        if (!pm.isNull()) {
            width = std::max(width, pm.width());
            height = std::max(height, pm.height());
        }
    }
    w->setGeometry(x0, y0, width, height);
}

void DialogImpl::SetUpAccessibility() {
    // Screen readers name a control by its caption: buttons, radio buttons, static texts and
    // group boxes say their own text (the toolkit drops the '&' of a mnemonic). A control
    // without a caption of its own (list, combo box, edit, IP address control) is named by its
    // label, and its label is the static text that comes right before it in the template, so
    // right before it in the tab order: the rule dialog layouts are written for. The label
    // also becomes the control's buddy, which assistive tools see as "labelled by".
    const res::DialogTemplate& t = *m_tpl;
    for (int i = 0; i < t.itemCount; ++i) {
        const res::DialogItem& item = t.items[i];
        Control& c = m_controls[i];
        if (hasCaption(item.kind)) {
            // A group box without a title is titled by the radio button on its top edge.
            if (item.kind == CtrlKind::GroupBox && !*item.text) {
                // A radio counts when the box's top line passes through it and it starts within
                // the box's width. If several radios match, the last one in template order names
                // the box.
                for (int j = 0; j < t.itemCount; ++j) {
                    const res::DialogItem& o = t.items[j];
                    const bool onTopEdge = o.y <= item.y && item.y < o.y + o.h;
                    if (o.kind == CtrlKind::Radio && onTopEdge && o.x >= item.x &&
                        o.x < item.x + item.w)
                        c.widget->setAccessibleName(plainCaption(qs(o.text)));
                }
            }
            continue;
        }
        QString name;
        // Only the item directly before counts as the label. A control without a static text right
        // before it gets a generic name if it is a progress bar or a list, and an empty name
        // otherwise.
        if (i > 0 && t.items[i - 1].kind == CtrlKind::Static) {
            auto* label = static_cast<QLabel*>(m_controls[i - 1].widget);
            label->setBuddy(c.widget);
            name = plainCaption(label->text());
        } else {
            switch (item.kind) {
                case CtrlKind::Progress:
                    name = QStringLiteral("Progress");
                    break;
                case CtrlKind::ListView:
                    name = QStringLiteral("List");
                    break;
                default:
                    break;
            }
        }
        SetAccessibleName(c, name);
    }
}

// An IP control receives its name through setAccessibleNames instead of on the container alone.
void DialogImpl::SetAccessibleName(Control& c, const QString& name) {
    if (c.kind == CtrlKind::IpAddress)
        static_cast<IpAddressEdit*>(c.widget)->setAccessibleNames(name);
    else
        c.widget->setAccessibleName(name);
}

// The CWnd objects handed out by Wnd() and the Control records go first. m_window is cleared
// before the delete, and the delete runs muted, so signals from dying widgets find no window and
// reach no handler.
void DialogImpl::DestroyWidgets() {
    m_wnds.clear();
    m_controls.clear();
    m_menuObject.reset();
    m_menu.clear();
    if (m_window) {
        ++m_muted;
        DialogWindow* w = m_window;
        m_window = nullptr;
        delete w;
        --m_muted;
    }
}

// -1 never matches. Otherwise the first control with the id in template order is returned, so a
// duplicate id resolves to the earliest control.
Control* DialogImpl::Find(int id) {
    if (id == -1)
        return nullptr;
    for (Control& c : m_controls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

const Control* DialogImpl::Find(int id) const {
    return const_cast<DialogImpl*>(this)->Find(id);
}

// There is one CWnd per id, made on first request and reused, so repeated GetDlgItem calls give
// the same pointer until DestroyWidgets. An unknown id gives nullptr and creates no slot.
CWnd* DialogImpl::Wnd(int id) {
    if (!Find(id))
        return nullptr;
    auto& slot = m_wnds[id];
    if (!slot)
        slot.reset(new CWnd(this, id));
    return slot.get();
}

// Commands are dropped while muted or without a window, so building, list insertions, clearing and
// destruction send nothing.
void DialogImpl::Command(UINT code, int id) {
    if (m_muted || !m_window)
        return;
    m_owner->Dispatch(WM_COMMAND, code, id);
}

void DialogImpl::Notify(NMHDR* header, LRESULT* result) {
    if (m_muted || !m_window)
        return;
    // Stands in when the caller wants no result back.
    LRESULT dummy = 0;
    m_owner->Dispatch(WM_NOTIFY, header->code, header->idFrom, 0, 0, header,
                      result ? result : &dummy);
}

// Without a window, this answers CDRF_DODEFAULT and leaves text and back untouched. A negative row
// is sent as item 0.
LRESULT DialogImpl::CustomDraw(int listId, DWORD stage, int row, COLORREF* text, COLORREF* back) {
    NMLVCUSTOMDRAW cd;
    cd.idFrom = listId;
    cd.code = NM_CUSTOMDRAW;
    cd.dwDrawStage = stage;
    cd.dwItemSpec = static_cast<std::uintptr_t>(row < 0 ? 0 : row);
    cd.clrText = CLR_DEFAULT;
    cd.clrTextBk = CLR_DEFAULT;
    LRESULT result = CDRF_DODEFAULT;
    if (!m_window)
        return result;
    m_owner->Dispatch(WM_NOTIFY, NM_CUSTOMDRAW, listId, 0, 0, &cd, &result);
    if (text)
        *text = cd.clrText;
    if (back)
        *back = cd.clrTextBk;
    return result;
}

// Checks the radio, clears every other radio with the same group number, then sends BN_CLICKED. A
// click that toggled an already checked radio off is undone by the setChecked(true), and it still
// notifies.
void DialogImpl::UserCheckRadio(int id) {
    Control* c = Find(id);
    if (!c || c->kind != CtrlKind::Radio)
        return;
    static_cast<QAbstractButton*>(c->widget)->setChecked(true);
    for (Control& other : m_controls) {
        if (&other != c && other.kind == CtrlKind::Radio && other.radioGroup == c->radioGroup)
            static_cast<QAbstractButton*>(other.widget)->setChecked(false);
    }
    Command(BN_CLICKED, id);
}

// Collects the group's ids in template order and steps from id in the chosen direction, wrapping
// around. In a group 5, 6, 7, going back from 5 tries 7, then 6. Disabled and hidden members are
// skipped, and nothing changes when none qualifies. The double modulo keeps backward steps in
// range.
void DialogImpl::MoveInRadioGroup(int id, bool forward) {
    Control* c = Find(id);
    if (!c)
        return;
    std::vector<int> members;
    for (const Control& other : m_controls) {
        if (other.kind == CtrlKind::Radio && other.radioGroup == c->radioGroup)
            members.push_back(other.id);
    }
    const int n = static_cast<int>(members.size());
    const int at =
        static_cast<int>(std::find(members.begin(), members.end(), id) - members.begin());
    for (int step = 1; step < n; ++step) {
        const int next = members[((at + (forward ? step : -step)) % n + n) % n];
        QWidget* w = Find(next)->widget;
        if (w->isEnabled() && !w->isHidden()) {
            w->setFocus(Qt::TabFocusReason);
            UserCheckRadio(next);
            return;
        }
    }
}

// The menu item id travels in wParam, which DefaultSysCommand reads.
void DialogImpl::SysCommand(UINT id) {
    if (!m_window)
        return;
    m_owner->Dispatch(WM_SYSCOMMAND, 0, 0, id, 0);
}

// A new menu is built on each opening and deleted when it closes. Restore is enabled only while
// minimised, and separators added through CMenu appear as lines.
void DialogImpl::OpenSystemMenu(const QPoint& globalPos) {
    if (!m_window || !m_hasSysMenu)
        return;
    auto* menu = new QMenu(m_window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : m_menu) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(qs(item.text));
        const UINT id = item.id;
        if (id == SC_RESTORE)
            action->setEnabled(m_window->isMinimized());
        QObject::connect(action, &QAction::triggered, [this, id] { SysCommand(id); });
    }
    menu->popup(globalPos);
}

// WM_CLOSE goes through the message map; unmapped, it ends in DefaultClose and so in OnCancel.
void DialogImpl::CloseRequested() {
    if (m_window)
        m_owner->Dispatch(WM_CLOSE, 0, 0);
}

// Ignored while a run pumps messages at a depth other than the one the dialog started at. Only the
// first default button counts: when it is disabled or hidden, Enter does nothing.
void DialogImpl::EnterPressed() {
    if (!m_window || platform::internal::PumpDepth() != m_keyDepth)
        return;
    for (const Control& c : m_controls) {
        if (c.kind == CtrlKind::DefButton) {
            if (c.widget->isEnabled() && !c.widget->isHidden())
                static_cast<QPushButton*>(c.widget)->click();
            return;
        }
    }
    Command(BN_CLICKED, IDOK);  // no default button: the OK command all the same
}

// A run pumps messages itself, without the dialog's keyboard handling: Escape and Enter pressed
// while it waits do nothing (the dialog can't be cancelled in the middle of a run).
void DialogImpl::EscapePressed() {
    if (platform::internal::PumpDepth() != m_keyDepth)
        return;
    // Escape calls OnCancel directly rather than through the message map, so a map entry for an
    // IDCANCEL click does not see it.
    if (m_window)
        m_owner->OnCancel();
}

void DialogImpl::PaintWhileMinimised() {
    if (m_window)
        m_owner->Dispatch(WM_PAINT, 0, 0);
}

// Focuses the first control in template order that is a tab stop, enabled, not hidden and able to
// take focus.
void DialogImpl::FocusFirstTabStop() {
    for (const Control& c : m_controls) {
        if ((c.style & res::ST_TABSTOP) && c.widget->isEnabled() && !c.widget->isHidden() &&
            c.widget->focusPolicy() != Qt::NoFocus) {
            c.widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void DialogImpl::SetEditText(Control& c, const QString& text) {
    auto* edit = static_cast<QLineEdit*>(c.widget);
    if (edit->text() == text) {
        // The edit reports a change whenever its text is set, even to the same text.
        Command(EN_CHANGE, c.id);
        return;
    }
    // Text set from code is never cut short by the length limit, which only restrains typing.
    const int limit = c.limit >= 0 ? c.limit : 32767;
    // With a limit of 10 and a 15-character text, the maximum becomes 15, so the text stays whole.
    // Typing then lowers the maximum toward 10 through the textEdited handler.
    edit->setMaxLength(std::max<int>(limit, text.size()));
    edit->setText(text);
}

void DialogImpl::SetLimit(Control& c, int maxChars) {
    auto* edit = static_cast<QLineEdit*>(c.widget);
    // Zero or a negative count means the default of 32767 characters.
    c.limit = maxChars <= 0 ? 32767 : maxChars;
    edit->setMaxLength(std::max<int>(c.limit, edit->text().size()));
}

void DialogImpl::SetText(int id, const std::string& text) {
    Control* c = Find(id);
    if (!c)
        return;
    const QString t = qs(text);
    switch (c->kind) {
        case CtrlKind::Static: {
            auto* label = static_cast<QLabel*>(c->widget);
            label->setText(t);
            // The control this text labels is named by it.
            for (Control& other : m_controls) {
                // The label's buddy, set in SetUpAccessibility, is renamed after the new text.
                if (label->buddy() && other.widget == label->buddy())
                    SetAccessibleName(other, plainCaption(t));
            }
            break;
        }
        case CtrlKind::Button:
        case CtrlKind::DefButton:
        case CtrlKind::Radio:
            static_cast<QAbstractButton*>(c->widget)->setText(t);
            break;
        case CtrlKind::GroupBox:
            static_cast<QGroupBox*>(c->widget)->setTitle(t);
            break;
        case CtrlKind::Edit:
            SetEditText(*c, t);
            break;
        case CtrlKind::IpAddress: {
            auto* ip = static_cast<IpAddressEdit*>(c->widget);
            const QStringList parts = t.split(QLatin1Char('.'));
            if (parts.size() == 4) {
                DWORD a = 0;
                for (const QString& p : parts)
                    a = (a << 8) | (std::clamp(p.toInt(), 0, 255) & 0xFF);
                ip->setAddress(a);
            } else {
                ip->clearAddress();
            }
            break;
        }
        default:
            break;
    }
}

std::string DialogImpl::Text(int id) const {
    // Unknown ids and kinds without text (lists, progress bars, icons, frames) read as empty. A
    // combo box gives its current item's text.
    const Control* c = Find(id);
    if (!c)
        return std::string();
    switch (c->kind) {
        case CtrlKind::Static:
            return static_cast<QLabel*>(c->widget)->text().toStdString();
        case CtrlKind::Button:
        case CtrlKind::DefButton:
        case CtrlKind::Radio:
            return static_cast<QAbstractButton*>(c->widget)->text().toStdString();
        case CtrlKind::GroupBox:
            return static_cast<QGroupBox*>(c->widget)->title().toStdString();
        case CtrlKind::Edit:
            return static_cast<QLineEdit*>(c->widget)->text().toStdString();
        case CtrlKind::Combo:
            return static_cast<QComboBox*>(c->widget)->currentText().toStdString();
        case CtrlKind::IpAddress:
            return static_cast<IpAddressEdit*>(c->widget)->text().toStdString();
        default:
            return std::string();
    }
}

}  // namespace platform

using platform::Control;
using platform::DialogImpl;
using platform::IpAddressEdit;
using platform::ListView;

// ---- Free functions ---------------------------------------------------------------------------

COLORREF GetSysColor(int index) {
    // Without a GUI application, as on the command line or in tests, fixed colours are returned;
    // with one, colours come from the active palette.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        switch (index) {
            case COLOR_HIGHLIGHT:
                return RGB(0, 120, 215);
            case COLOR_HIGHLIGHTTEXT:
            case COLOR_WINDOW:
                return RGB(255, 255, 255);
            default:
                return RGB(0, 0, 0);
        }
    }
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
        case COLOR_HIGHLIGHT:
            return platform::ToColorRef(pal.color(QPalette::Active, QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT:
            return platform::ToColorRef(pal.color(QPalette::Active, QPalette::HighlightedText));
        case COLOR_WINDOW:
            return platform::ToColorRef(pal.color(QPalette::Active, QPalette::Base));
        case COLOR_WINDOWTEXT:
            return platform::ToColorRef(pal.color(QPalette::Active, QPalette::Text));
        default:
            return RGB(0, 0, 0);
    }
}

// Icons are cached per id in a map whose elements never move, so the returned pointer stays valid.
// An id with no image in either size is not cached and gives nullptr.
HICON LoadAppIcon(int resourceId) {
    static std::map<int, IconData> cache;
    auto it = cache.find(resourceId);
    if (it != cache.end())
        return &it->second;
    const char* const* big = res::FindIconXpm(resourceId, 32);
    const char* const* small = res::FindIconXpm(resourceId, 16);
    if (!big && !small)
        return nullptr;
    return &cache.emplace(resourceId, IconData{resourceId, big, small}).first->second;
}

int GetSystemIconSize() {
    return 32;
}

CFont::CFont() : m_impl(std::make_unique<Impl>()) {}
CFont::~CFont() = default;

// A negative height is the character height in pixels. A positive one is the cell height, from
// which the font's internal leading at that size is taken away: cell 16 with 2 pixels of leading
// gives pixel size 14. Zero keeps the application font's size, and weight 0 keeps its weight.
// Height() and Weight() return the values as given.
BOOL CFont::CreateFont(int height, int weight, const char* face) {
    QFont font = QGuiApplication::font();
    if (face && *face)
        font.setFamily(QString::fromUtf8(face));
    if (height < 0) {
        font.setPixelSize(-height);  // character height
    } else if (height > 0) {
        // Cell height: take away the internal leading the font adds above its characters.
        QFont probe = font;
        probe.setPixelSize(height);
        const QFontMetrics fm(probe);
        const int leading = std::max(0, fm.height() - fm.ascent() - fm.descent());
        font.setPixelSize(std::max(1, height - leading));
    }
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    m_impl->font = font;
    m_impl->created = true;
    m_impl->height = height;
    m_impl->weight = weight;
    return TRUE;
}

bool CFont::IsCreated() const {
    return m_impl->created;
}
int CFont::Height() const {
    return m_impl->height;
}
int CFont::Weight() const {
    return m_impl->weight;
}

// Returns 96 without a GUI application or a primary screen.
int GetScreenDpiY() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 96;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    return qRound(screen->logicalDotsPerInchY());
}

// ---- CMenu ------------------------------------------------------------------------------------

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text) {
    // Items go straight into the dialog's menu list, which OpenSystemMenu reads on each opening. A
    // menu without an owner dialog refuses.
    DialogImpl* d = m_owner ? m_owner->impl() : nullptr;
    if (!d)
        return FALSE;
    if (flags & MF_SEPARATOR)
        d->m_menu.push_back({0, std::string(), true});
    else
        d->m_menu.push_back({id, text ? text : "", false});
    return TRUE;
}

int CMenu::GetMenuItemCount() const {
    DialogImpl* d = m_owner ? m_owner->impl() : nullptr;
    return d ? static_cast<int>(d->m_menu.size()) : -1;
}

// Returns -1 for a position outside the list and 0 for a separator.
UINT CMenu::GetMenuItemID(int pos) const {
    DialogImpl* d = m_owner ? m_owner->impl() : nullptr;
    if (!d || pos < 0 || pos >= static_cast<int>(d->m_menu.size()))
        return static_cast<UINT>(-1);
    return d->m_menu[pos].separator ? 0 : d->m_menu[pos].id;
}

std::string CMenu::GetMenuString(int pos) const {
    DialogImpl* d = m_owner ? m_owner->impl() : nullptr;
    if (!d || pos < 0 || pos >= static_cast<int>(d->m_menu.size()))
        return std::string();
    return d->m_menu[pos].text;
}

// ---- CWnd -------------------------------------------------------------------------------------

namespace {
QWidget* widgetOf(DialogImpl* d, int id) {
    Control* c = d ? d->Find(id) : nullptr;
    return c ? c->widget : nullptr;
}
}  // namespace

// Returns whether the control was disabled before the call, counting a disabled ancestor within
// its window.
BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* w = widgetOf(m_dlg, m_id);
    if (!w)
        return FALSE;
    const bool wasDisabled = !w->isEnabledTo(w->window());
    w->setEnabled(enable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* w = widgetOf(m_dlg, m_id);
    return w && w->isEnabledTo(w->window()) ? TRUE : FALSE;
}

// Returns the control's own previous visibility, whether or not the dialog itself is shown.
BOOL CWnd::ShowWindow(int cmd) {
    QWidget* w = widgetOf(m_dlg, m_id);
    if (!w)
        return FALSE;
    const bool wasVisible = !w->isHidden();
    w->setVisible(cmd != SW_HIDE);
    return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* w = widgetOf(m_dlg, m_id);
    return w && !w->isHidden() ? TRUE : FALSE;
}

void CWnd::SetWindowText(const std::string& text) {
    if (m_dlg)
        m_dlg->SetText(m_id, text);
}

std::string CWnd::GetWindowText() const {
    return m_dlg ? m_dlg->Text(m_id) : std::string();
}

void CWnd::SetFocus() {
    if (QWidget* w = widgetOf(m_dlg, m_id))
        w->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    QWidget* w = widgetOf(m_dlg, m_id);
    if (!w || !font || !font->IsCreated())
        return;
    w->setFont(font->impl()->font);
    if (redraw)
        w->update();
}

// The direction comes from m_bSaveAndValidate: TRUE reads the control into value, FALSE writes
// value into the control.
void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

// ---- CDialog ----------------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CDialog* parent)
    : m_templateId(templateId), m_parent(parent), m_impl(std::make_unique<DialogImpl>(this)) {}

CDialog::~CDialog() = default;

namespace {

// The owner is the parent dialog, or else the application's main dialog unless that is this
// dialog. A dialog without a built window gives no owner window.
QWidget* ownerWindowFor(CDialog* dlg) {
    CDialog* owner = dlg->GetParent();
    if (!owner) {
        CWinApp* app = AfxGetApp();
        owner = app ? app->m_pMainWnd : nullptr;
        if (owner == dlg)
            owner = nullptr;
    }
    return owner && owner->impl() ? owner->impl()->m_window : nullptr;
}

}  // namespace

// Builds the dialog, calls OnInitDialog, shows it, then runs either the test handler or a nested
// event loop until EndDialog exits it. If OnInitDialog already ends the dialog, it is never shown.
// WM_DESTROY is sent only while the window exists, then the widgets go. It returns -1 when the
// template is missing.
intptr_t CDialog::DoModal() {
    DialogImpl& d = *m_impl;
    if (!d.Build(ownerWindowFor(this)))
        return -1;
    d.m_modeless = false;
    // Enter and Escape act only at the pump depth recorded here.
    d.m_keyDepth = platform::internal::PumpDepth();
    const BOOL focus = OnInitDialog();
    if (!d.m_ended && d.m_window) {
        if (focus)
            d.FocusFirstTabStop();
        d.m_window->setWindowModality(Qt::ApplicationModal);
        d.m_window->show();
        // The handler's return value becomes the result, even when EndDialog was never called.
        if (auto handler = platform::ModalHandler()) {
            d.m_result = handler(*this);
        } else if (!d.m_ended) {
            QEventLoop loop;
            d.m_loop = &loop;
            loop.exec(QEventLoop::DialogExec);
            d.m_loop = nullptr;
        }
    }
    const int result = d.m_result;
    if (d.m_window) {
        d.m_window->hide();
        Dispatch(WM_DESTROY, 0, 0);
    }
    d.DestroyWidgets();
    return result;
}

// Returns at once and leaves the dialog to the caller's event loop. FALSE when the template is
// missing or OnInitDialog destroyed the window. With show FALSE, or after an EndDialog during
// OnInitDialog, the window stays hidden.
BOOL CDialog::CreateModeless(BOOL show) {
    DialogImpl& d = *m_impl;
    if (!d.Build(ownerWindowFor(this)))
        return FALSE;
    d.m_modeless = true;
    d.m_keyDepth = platform::internal::PumpDepth();
    const BOOL focus = OnInitDialog();
    if (!d.m_window)
        return FALSE;
    if (focus)
        d.FocusFirstTabStop();
    if (show && !d.m_ended)
        d.m_window->show();
    return TRUE;
}

// Hides the window before WM_DESTROY so the handler runs with it off screen. A second call finds
// no window and does nothing.
void CDialog::DestroyWindow() {
    DialogImpl& d = *m_impl;
    if (!d.m_window)
        return;
    d.m_window->hide();
    Dispatch(WM_DESTROY, 0, 0);
    d.DestroyWidgets();
}

BOOL CDialog::IsWindowCreated() const {
    return m_impl->m_window ? TRUE : FALSE;
}

// A modal dialog's nested loop exits with the result. A modeless one is only hidden and keeps its
// widgets until DestroyWindow.
void CDialog::EndDialog(int result) {
    DialogImpl& d = *m_impl;
    d.m_ended = true;
    d.m_result = result;
    if (d.m_loop)
        d.m_loop->exit(result);
    if (d.m_modeless && d.m_window)
        d.m_window->hide();
}

// Always TRUE, so OnOK always ends the dialog.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DefaultSysCommand(UINT id, LPARAM) {
    QWidget* w = m_impl->m_window;
    // The id is masked with 0xFFF0, so its low four bits do not affect the match. SC_CLOSE goes
    // through WM_CLOSE so that the message map sees it.
    switch (id & 0xFFF0) {
        case SC_CLOSE:
            Dispatch(WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            if (w)
                w->showMinimized();
            break;
        case SC_RESTORE:
            if (w)
                w->showNormal();
            break;
        default:
            break;
    }
}

void CDialog::DefaultClose() {
    OnCancel();
}

// An empty map with only the terminating entry, whose null invoke stops Dispatch's search.
const MessageMapEntry* CDialog::GetMessageMap() const {
    static const MessageMapEntry s_none[] = {{0, 0, 0, nullptr}};
    return s_none;
}

// The first entry matching message, code and id handles the message, skips the default handling
// and makes the result TRUE. Unmatched messages get the defaults: OK and Cancel clicks call OnOK
// and OnCancel, WM_CLOSE calls DefaultClose, and WM_SYSCOMMAND calls DefaultSysCommand with the id
// from wParam.
BOOL CDialog::Dispatch(UINT message, UINT code, int id, WPARAM wParam, LPARAM lParam, NMHDR* header,
                       LRESULT* result) {
    LRESULT dummy = 0;
    if (!result)
        result = &dummy;
    for (const MessageMapEntry* e = GetMessageMap(); e && e->invoke; ++e) {
        if (e->message == message && e->code == code && e->id == id) {
            e->invoke(this, wParam, lParam, header, result);
            return TRUE;
        }
    }
    // Default processing of what the map lets through.
    if (message == WM_COMMAND && code == BN_CLICKED) {
        if (id == IDOK)
            OnOK();
        if (id == IDCANCEL)
            OnCancel();
    } else if (message == WM_CLOSE) {
        DefaultClose();
    } else if (message == WM_SYSCOMMAND) {
        DefaultSysCommand(static_cast<UINT>(wParam), lParam);
    }
    return FALSE;
}

CWnd* CDialog::GetDlgItem(int id) {
    return m_impl->Wnd(id);
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    m_impl->SetText(id, text);
}

std::string CDialog::GetDlgItemText(int id) const {
    return m_impl->Text(id);
}

// Skips leading blanks and tabs, takes an optional '-' when signed, then digits; anything after
// the digits is ignored. No digits or an overflow gives 0 with translated FALSE. Signed
// "-2147483648" passes and "2147483648" fails; unsigned accepts up to 4294967295, and a '-' there
// counts as no digits.
UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    const std::string text = GetDlgItemText(id);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const unsigned long long limit =
        isSigned ? (negative ? 2147483648ULL : 2147483647ULL) : 4294967295ULL;
    unsigned long long value = 0;
    size_t digits = 0;
    bool overflow = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > limit)
            overflow = true;
        if (overflow)
            value = limit + 1;  // keeps the number from growing without bound
        ++digits;
        ++i;
    }
    if (digits == 0 || overflow) {
        if (translated)
            *translated = FALSE;
        return 0;
    }
    if (translated)
        *translated = TRUE;
    // Negative values wrap into UINT: "-1" returns 4294967295, which reads back as -1 when cast to
    // int.
    const long long v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    return static_cast<UINT>(v);
}

// Signed formatting reads the bits as int: 4294967295 is shown as "-1".
void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

// Only checkable buttons change; BST_CHECKED checks the button, and any other value clears it.
void CDialog::CheckDlgButton(int id, UINT check) {
    Control* c = m_impl->Find(id);
    if (!c)
        return;
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) {
        if (b->isCheckable())
            b->setChecked(check == BST_CHECKED);
    }
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    const Control* c = m_impl->Find(id);
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    return b && b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::LimitText(int id, int maxChars) {
    Control* c = m_impl->Find(id);
    if (c && c->kind == res::CtrlKind::Edit)
        m_impl->SetLimit(*c, maxChars);
}

namespace {
IpAddressEdit* ipOf(DialogImpl* d, int id) {
    Control* c = d->Find(id);
    return c && c->kind == res::CtrlKind::IpAddress ? static_cast<IpAddressEdit*>(c->widget)
                                                    : nullptr;
}
ListView* listOf(DialogImpl* d, int id) {
    Control* c = d->Find(id);
    return c && c->kind == res::CtrlKind::ListView ? static_cast<ListView*>(c->widget) : nullptr;
}
QComboBox* comboOf(DialogImpl* d, int id) {
    Control* c = d->Find(id);
    return c && c->kind == res::CtrlKind::Combo ? static_cast<QComboBox*>(c->widget) : nullptr;
}
QProgressBar* progressOf(DialogImpl* d, int id) {
    Control* c = d->Find(id);
    return c && c->kind == res::CtrlKind::Progress ? static_cast<QProgressBar*>(c->widget)
                                                   : nullptr;
}
}  // namespace

// Also TRUE when id does not name an IP address control.
BOOL CDialog::IsAddressBlank(int id) const {
    IpAddressEdit* ip = ipOf(m_impl.get(), id);
    return !ip || ip->isBlank() ? TRUE : FALSE;
}

DWORD CDialog::GetAddress(int id) const {
    IpAddressEdit* ip = ipOf(m_impl.get(), id);
    return ip ? ip->address() : 0;
}

void CDialog::SetAddress(int id, DWORD address) {
    if (IpAddressEdit* ip = ipOf(m_impl.get(), id))
        ip->setAddress(address);
}

void CDialog::ClearAddress(int id) {
    if (IpAddressEdit* ip = ipOf(m_impl.get(), id))
        ip->clearAddress();
}

int CDialog::ComboAddString(int id, const std::string& text) {
    QComboBox* combo = comboOf(m_impl.get(), id);
    if (!combo)
        return -1;
    const Control* c = m_impl->Find(id);
    const QString t = QString::fromStdString(text);
    int index = combo->count();
    // With ST_SORTED, the text goes after every item that compares equal or lower ignoring case,
    // so equal texts keep their order of insertion: adding "b" to a, B, c puts it at index 2.
    if (c->style & res::ST_SORTED) {
        index = 0;
        while (index < combo->count() &&
               QString::compare(combo->itemText(index), t, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    const int selection = combo->currentIndex();
    // The toolkit selects the first item added to an empty box; a dialog's combo box keeps
    // no selection until one is set.
    combo->insertItem(index, t);
    // A selection at or after the insert point moves down one place, so it stays on the same item.
    combo->setCurrentIndex(selection < 0 ? -1 : (selection >= index ? selection + 1 : selection));
    return index;
}

int CDialog::ComboGetCount(int id) const {
    QComboBox* combo = comboOf(m_impl.get(), id);
    return combo ? combo->count() : -1;
}

int CDialog::ComboGetCurSel(int id) const {
    QComboBox* combo = comboOf(m_impl.get(), id);
    return combo ? combo->currentIndex() : -1;
}

// An index out of range clears the selection.
void CDialog::ComboSetCurSel(int id, int index) {
    if (QComboBox* combo = comboOf(m_impl.get(), id))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

std::string CDialog::ComboGetText(int id, int index) const {
    QComboBox* combo = comboOf(m_impl.get(), id);
    return combo ? combo->itemText(index).toStdString() : std::string();
}

// Mutes the dialog while the model grows. columnWidths is kept parallel to the columns, in the
// given units, at the same clamped position the model used, so ListGetColumnWidth can return them
// without rounding.
void CDialog::ListInsertColumn(int id, int column, const std::string& text, int width) {
    ListView* list = listOf(m_impl.get(), id);
    if (!list)
        return;
    ++m_impl->m_muted;
    list->listModel()->insertColumnAt(column, QString::fromStdString(text));
    const int at = std::clamp(column, 0, list->listModel()->columnCount() - 1);
    list->columnWidths.insert(list->columnWidths.begin() + at, width);
    list->header()->resizeSection(at, m_impl->ColumnPixels(width));
    --m_impl->m_muted;
}

// A zero mask replaces the whole style.
void CDialog::ListSetExtendedStyle(int id, DWORD mask, DWORD style) {
    ListView* list = listOf(m_impl.get(), id);
    if (!list)
        return;
    const DWORD m = mask ? mask : 0xFFFFFFFFu;
    list->extendedStyle = (list->extendedStyle & ~m) | (style & m);
}

void CDialog::ListDeleteAllItems(int id) {
    ListView* list = listOf(m_impl.get(), id);
    if (!list)
        return;
    ++m_impl->m_muted;
    list->listModel()->removeAll();
    // The selection mark is reset together with the rows.
    list->selectionMark = -1;
    --m_impl->m_muted;
}

int CDialog::ListInsertItem(int id, int row, const std::string& text) {
    ListView* list = listOf(m_impl.get(), id);
    if (!list)
        return -1;
    ++m_impl->m_muted;
    const int at = list->listModel()->insertRowAt(row, QString::fromStdString(text));
    --m_impl->m_muted;
    return at;
}

void CDialog::ListSetItemText(int id, int row, int subItem, const std::string& text) {
    if (ListView* list = listOf(m_impl.get(), id))
        list->listModel()->setText(row, subItem, QString::fromStdString(text));
}

int CDialog::ListGetItemCount(int id) const {
    ListView* list = listOf(m_impl.get(), id);
    return list ? list->listModel()->rowCount() : 0;
}

std::string CDialog::ListGetItemText(int id, int row, int subItem) const {
    ListView* list = listOf(m_impl.get(), id);
    return list ? list->listModel()->text(row, subItem).toStdString() : std::string();
}

std::string CDialog::ListGetColumnText(int id, int column) const {
    ListView* list = listOf(m_impl.get(), id);
    return list ? list->listModel()->columnText(column).toStdString() : std::string();
}

int CDialog::ListGetColumnWidth(int id, int column) const {
    ListView* list = listOf(m_impl.get(), id);
    if (!list || column < 0 || column >= list->listModel()->columnCount())
        return 0;
    // In the units the width was given in; a column the user has resized reads back in them too.
    const int pixels = list->header()->sectionSize(column);
    // Returns the given width while the header still shows exactly its pixel conversion. Otherwise
    // the pixels are converted back: with m_duX at twice kReferenceUnitX, 200 pixels read as 100.
    const int given =
        column < static_cast<int>(list->columnWidths.size()) ? list->columnWidths[column] : -1;
    if (given >= 0 && m_impl->ColumnPixels(given) == pixels)
        return given;
    return qRound(pixels * DialogImpl::kReferenceUnitX / m_impl->m_duX);
}

int CDialog::ListGetColumnCount(int id) const {
    ListView* list = listOf(m_impl.get(), id);
    return list ? list->listModel()->columnCount() : 0;
}

// The mark is only stored: it neither selects a row nor follows the selection.
void CDialog::ListSetSelectionMark(int id, int row) {
    if (ListView* list = listOf(m_impl.get(), id))
        list->selectionMark = row;
}

int CDialog::ListGetSelectionMark(int id) const {
    ListView* list = listOf(m_impl.get(), id);
    return list ? list->selectionMark : -1;
}

// Returns the first selected row; single selection allows at most one.
int CDialog::ListGetSelectedItem(int id) const {
    ListView* list = listOf(m_impl.get(), id);
    if (!list)
        return -1;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CDialog::ListInvalidate(int id, BOOL) {
    if (ListView* list = listOf(m_impl.get(), id))
        list->viewport()->update();
}

// A high value below low collapses to an empty range at low.
void CDialog::ProgressSetRange(int id, int low, int high) {
    if (QProgressBar* bar = progressOf(m_impl.get(), id))
        bar->setRange(low, std::max(low, high));
}

// The position is clamped into the bar's range.
void CDialog::ProgressSetPos(int id, int pos) {
    if (QProgressBar* bar = progressOf(m_impl.get(), id))
        bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

int CDialog::ProgressGetPos(int id) const {
    QProgressBar* bar = progressOf(m_impl.get(), id);
    return bar ? bar->value() : 0;
}

int CDialog::ProgressGetMax(int id) const {
    QProgressBar* bar = progressOf(m_impl.get(), id);
    return bar ? bar->maximum() : 0;
}

// FALSE gives one CMenu per window, reused across calls. TRUE trims the list back to the three
// default items and returns nullptr, as does a dialog without a window or without a system menu.
CMenu* CDialog::GetSystemMenu(BOOL revert) {
    DialogImpl& d = *m_impl;
    if (!d.m_window || !d.m_hasSysMenu)
        return nullptr;
    if (revert) {
        d.m_menu.resize(std::min<size_t>(d.m_menu.size(), 3));
        return nullptr;
    }
    if (!d.m_menuObject)
        d.m_menuObject = std::make_unique<CMenu>(this);
    return d.m_menuObject.get();
}

// The icon is remembered even without a window, and Build applies it later. With a window, the
// window icon is rebuilt from both stored icons.
void CDialog::SetIcon(HICON icon, BOOL bigIcon) {
    DialogImpl& d = *m_impl;
    (bigIcon ? d.m_bigIcon : d.m_smallIcon) = icon;
    if (!d.m_window)
        return;
    QIcon qicon;
    if (d.m_bigIcon)
        qicon.addPixmap(platform::iconPixmap(d.m_bigIcon, true));
    if (d.m_smallIcon)
        qicon.addPixmap(platform::iconPixmap(d.m_smallIcon, false));
    d.m_window->setWindowIcon(qicon);
}

BOOL CDialog::IsIconic() const {
    return m_impl->m_window && m_impl->m_window->isMinimized() ? TRUE : FALSE;
}

std::string CDialog::GetWindowText() const {
    return m_impl->m_window ? m_impl->m_window->windowTitle().toStdString() : std::string();
}

// Sizes of the whole dialog widget, 0 without a window.
void CDialog::GetClientSize(int* width, int* height) const {
    QWidget* w = m_impl->m_window;
    if (width)
        *width = w ? w->width() : 0;
    if (height)
        *height = w ? w->height() : 0;
}

void CDialog::Invalidate(BOOL) {
    if (m_impl->m_window)
        m_impl->m_window->update();
}
