// The report list view: rows of texts under column headers, rows coloured by the dialog.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/Dialog.h"

namespace platform {

class ListView;

// Rows of a report list view: texts only, row i is item i. A row's colours, as the dialog
// answers them (defaults resolved), are its Qt::BackgroundRole and Qt::ForegroundRole.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(ListView* view) : m_view(view) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void insertColumnAt(int column, const QString& text);
    int insertRowAt(int row, const QString& text);
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;
    QString columnText(int column) const;
    void removeAll();

private:
    ListView* m_view;
    std::vector<QString> m_headers;
    std::vector<std::vector<QString>> m_rows;
};

// The report list view. Row colours come from the dialog's custom-draw answers; the view's own
// selection is never painted.
class ListView : public QTreeView {
public:
    // Notifications go to `notify` (LVN_ITEMCHANGED, NM_CLICK, HDN_ITEMCLICK); custom-draw
    // questions to `customDraw`, which answers like a dialog's NM_CUSTOMDRAW handler.
    // NM_RCLICK on a right click or the menu key, LVN_GETINFOTIP for tooltips and accessible
    // descriptions); commands (the copy key's ID_EDIT_COPY) to `command`.
    using Notify = std::function<void(NMHDR* header)>;
    using Command = std::function<void(int command)>;
    using CustomDraw = std::function<LRESULT(DWORD stage, int row, COLORREF* text, COLORREF* back)>;
    ListView(int id, Notify notify, Command command, CustomDraw customDraw, QWidget* parent);

    struct RowColours {
        COLORREF text = CLR_DEFAULT;
        COLORREF back = CLR_DEFAULT;
    };
    // Colours the dialog answers for `row`: within a paint once per row of one custom-draw
    // cycle; outside a paint from a cycle of its own. CLR_DEFAULT where it leaves the default.
    RowColours rowColours(int row);
    // The colours the dialog answers for a row, defaults resolved from the palette of the
    // list's state (enabled or disabled); the model's colour roles.
    QColor backgroundOf(int row);
    QColor textOf(int row);
    // The text colour a row is painted in: textOf made readable on the background (see
    // ReadableText), since the palette's own text may be unreadable on the row's colour.
    QColor paintedTextOf(int row);
    // The cell's tooltip: its whole text when the column shows it cut short, then what the dialog
    // adds (LVN_GETINFOTIP). `describe` asks for the dialog's part alone (the accessible
    // description).
    QString infoTip(int row, int column, bool describe);
    bool isCutShort(int row, int column) const;

    ListModel* listModel() const { return m_model; }
    // While set, the model leaves its colour roles empty (the delegate paints the colours).
    bool colourRolesMuted = false;
    int selectionMark = -1;
    std::vector<int> columnWidths;  // as the dialog gave them (see DialogImpl::ColumnPixels)

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class RowDelegate;
    QPalette::ColorGroup colourGroup() const;
    // Background and text of `row` for the colour group `group`, as the dialog answers them.
    std::pair<QColor, QColor> answeredColours(int row, QPalette::ColorGroup group);

    int m_id;
    Notify m_notify;
    Command m_command;
    CustomDraw m_customDraw;
    ListModel* m_model;
    bool m_painting = false;
    bool m_prepaintAsked = false;
    LRESULT m_prepaint = 0;
    std::map<int, RowColours> m_cache;
};

class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ListView* m_view;
};

}  // namespace platform
