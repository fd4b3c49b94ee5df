// The widgets behind CDialog. Private to platform/ (and the test kit, which inspects them).
#pragma once

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/dialog/Template.h"

class QEventLoop;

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

class DialogWindow : public QDialog {
public:
    DialogWindow(DialogImpl* impl, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), m_impl(impl) {}
    void reject() override;
    void accept() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DialogImpl* m_impl;
};

using MenuItem = CMenu::Item;

// How a control follows the window when it is resized (see DialogImpl::ComputeAnchors).
struct Anchor {
    bool moveX = false;  // keeps its distance to the right edge
    bool growX = false;  // keeps both distances: grows with the width
    bool moveY = false;  // keeps its distance to the bottom edge
    bool growY = false;  // grows with the height
};

struct Control {
    int id = -1;
    CtrlKind kind = CtrlKind::Static;
    unsigned style = 0;
    QWidget* widget = nullptr;
    int radioGroup = -1;
    int limit = -1;  // edits: the length limit set by LimitText
    QRect base;      // where the template puts it, at the template's size
    Anchor anchor;
};

class DialogImpl {
public:
    explicit DialogImpl(CDialog* owner) : m_owner(owner) {}
    ~DialogImpl();

    bool Build(QWidget* ownerWindow);
    void DestroyWidgets();

    Control* Find(int id);
    const Control* Find(int id) const;
    // The control `id` when it is of `kind`, else nullptr.
    template <typename W>
    W* Widget(int id, CtrlKind kind) const {
        const Control* c = Find(id);
        return c && c->kind == kind ? static_cast<W*>(c->widget) : nullptr;
    }
    CWnd* Wnd(int id);

    // Notifications to the dialog's message map.
    void Command(UINT code, int id);
    void Notify(NMHDR* header, LRESULT* result = nullptr);
    LRESULT CustomDraw(int listId, DWORD stage, int row, COLORREF* text, COLORREF* back);

    // User actions.
    void UserCheckRadio(int id);
    void MoveInRadioGroup(int id, bool forward);
    void SysCommand(UINT id);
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
    // A resizable dialog (one with a report list view) keeps its template size as its minimum
    // and moves its controls by their anchors when it is resized.
    void ComputeAnchors();
    void FollowSize();
    QRect Anchored(const Control& c) const;  // its rectangle at the window's present size
    bool m_resizable = false;
    QSize m_baseSize;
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
    const DialogTemplate* m_tpl = nullptr;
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

inline QString Qs(const char* text) {
    return QString::fromUtf8(text ? text : "");
}
inline QString Qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A caption as a person reads it: without the mnemonic marks ("&&" is a literal '&') and
// without the blanks that only space it from its neighbour.
QString PlainCaption(const QString& text);
// Whether controls of this kind show a caption of their own.
bool HasCaption(CtrlKind kind);

// The icon's image for a title bar (big) or a small place.
QPixmap IconPixmap(HICON icon, bool big);

// Gives the toolkit's accessibility layer our own controls' interfaces (once).
void InstallAccessibleFactory();

}  // namespace platform
