// The widgets behind CDialog. Private to platform/ (Dialog.cpp, Testing.cpp).
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/widgets/IpAddressEdit.h"
#include "res/Resources.h"

class QEventLoop;
class QMenu;

struct IconData {
    int id;
    const char* const* xpm32;
    const char* const* xpm16;
};

struct CFont::Impl {
    QFont font;
    bool created = false;
    int height = 0;
    int weight = 400;
};

namespace platform {

class DialogImpl;

QColor ToQColor(COLORREF c);
COLORREF ToColorRef(const QColor& c);

// Rows of a report list view: texts only, row i is item i.
class ListModel : public QAbstractTableModel {
public:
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
    std::vector<QString> m_headers;
    std::vector<std::vector<QString>> m_rows;
};

// The report list view. Row colours come from the dialog's custom-draw answers; the view's own
// selection is never painted.
class ListView : public QTreeView {
public:
    ListView(DialogImpl* dlg, int id, QWidget* parent);
    struct RowColours {
        COLORREF text = CLR_DEFAULT;
        COLORREF back = CLR_DEFAULT;
    };
    // Colours the dialog answers for `row` in the current paint pass.
    RowColours rowColours(int row);
    // What the last paint actually used for a row (resolved, no CLR_DEFAULT).
    std::map<int, RowColours> painted;
    ListModel* listModel() const { return m_model; }
    int selectionMark = -1;
    DWORD extendedStyle = 0;
    std::vector<int> columnWidths;  // as the dialog gave them (see DialogImpl::ColumnPixels)

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DialogImpl* m_dlg;
    int m_id;
    ListModel* m_model;
    bool m_prepaintAsked = false;
    LRESULT m_prepaint = 0;
    std::map<int, RowColours> m_cache;
};

class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    ListView* m_view;
};

// An automatic radio button: a click never unchecks it; arrows move within its group.
class RadioButton : public QRadioButton {
    // A class of its own to the toolkit, so that accessibility finds our interface for it.
    Q_OBJECT
public:
    RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}
    std::function<void(bool forward)> onArrow;

protected:
    void nextCheckState() override { setChecked(true); }
    void keyPressEvent(QKeyEvent* event) override;
};

class DialogWindow : public QDialog {
public:
    DialogWindow(DialogImpl* impl, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), m_impl(impl) {}
    void reject() override;
    void accept() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DialogImpl* m_impl;
};

struct Control {
    int id = -1;
    res::CtrlKind kind = res::CtrlKind::Static;
    unsigned style = 0;
    QWidget* widget = nullptr;
    int radioGroup = -1;
    int limit = -1;  // edits: the length limit set by LimitText
};

struct MenuItem {
    UINT id;
    std::string text;
    bool separator;
};

class DialogImpl {
public:
    explicit DialogImpl(CDialog* owner) : m_owner(owner) {}
    ~DialogImpl();

    bool Build(QWidget* ownerWindow);
    void DestroyWidgets();

    Control* Find(int id);
    const Control* Find(int id) const;
    CWnd* Wnd(int id);

    // Notifications to the dialog's message map.
    void Command(UINT code, int id);
    void Notify(NMHDR* header, LRESULT* result = nullptr);
    LRESULT CustomDraw(int listId, DWORD stage, int row, COLORREF* text, COLORREF* back);

    // User actions.
    void UserCheckRadio(int id);
    void MoveInRadioGroup(int id, bool forward);
    void SysCommand(UINT id);
    void OpenSystemMenu(const QPoint& globalPos);
    void CloseRequested();
    void EnterPressed();
    void EscapePressed();
    // Pump depth at which this dialog's own loop runs; keys that a run's message pumping
    // dispatches (a deeper level) get no dialog keyboard handling.
    int m_keyDepth = 0;
    void PaintWhileMinimised();
    void FocusFirstTabStop();

    // Texts of controls.
    void SetText(int id, const std::string& text);
    std::string Text(int id) const;
    void SetEditText(Control& c, const QString& text);
    void SetLimit(Control& c, int maxChars);

    // Layout from the template: the size of a dialog unit, then each control's rectangle.
    void ComputeDialogUnits();
    int CaptionWidth(int index) const;  // pixels a template caption needs on one line; 0: none
    void PlaceControl(int index);
    void SetUpAccessibility();
    void SetAccessibleName(Control& c, const QString& name);

    // List column widths come in the pixels of the narrow 8-point font that dialog layouts
    // are drawn for, whose dialog unit is 1.5 pixels across; they grow with this dialog's unit
    // so that a column holds the same text as there.
    static constexpr double kReferenceUnitX = 1.5;
    int ColumnPixels(int width) const;

    int px(double dluX) const;
    int py(double dluY) const;

    CDialog* m_owner;
    const res::DialogTemplate* m_tpl = nullptr;
    DialogWindow* m_window = nullptr;
    std::vector<Control> m_controls;
    std::map<int, std::unique_ptr<CWnd>> m_wnds;
    std::vector<MenuItem> m_menu;
    std::unique_ptr<CMenu> m_menuObject;
    bool m_hasSysMenu = false;
    QEventLoop* m_loop = nullptr;
    bool m_ended = false;
    bool m_modeless = false;
    int m_result = 0;
    int m_muted = 0;
    double m_duX = 1.0, m_duY = 1.0;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
};

// Gives the toolkit's accessibility layer our own controls' interfaces (once).
void InstallAccessibleFactory();

// Installed by platform::testing::SetModalHandler.
std::function<int(CDialog&)>& ModalHandler();

}  // namespace platform
