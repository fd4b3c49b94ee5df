// The window as assistive tools read it through the toolkit's accessibility interfaces, in this
// process: each node's role, name, value, label and states, depth first.
#pragma once

#include <QAccessible>
#include <QWidget>
#include <string>
#include <vector>

namespace netvane::testing {

// Only the roles these tests look for get a readable name. Any other role becomes "role " plus its
// enum number, so an unexpected role still shows in a failure message instead of being folded into
// another name.
inline std::string RoleName(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Dialog:
            return "dialog";
        case QAccessible::Window:
            return "window";
        case QAccessible::PushButton:
            return "push button";
        case QAccessible::RadioButton:
            return "radio button";
        case QAccessible::CheckBox:
            return "check box";
        case QAccessible::StaticText:
            return "label";
        case QAccessible::EditableText:
            return "text";
        case QAccessible::ComboBox:
            return "combo box";
        case QAccessible::ProgressBar:
            return "progress bar";
        case QAccessible::StatusBar:
            return "status bar";
        case QAccessible::Grouping:
            return "grouping";
        case QAccessible::List:
            return "list";
        case QAccessible::ListItem:
            return "list item";
        case QAccessible::Tree:
            return "tree";
        case QAccessible::TreeItem:
            return "tree item";
        case QAccessible::Table:
            return "table";
        case QAccessible::Cell:
            return "cell";
        case QAccessible::ColumnHeader:
            return "column header";
        case QAccessible::Client:
            return "client";
        default:
            return "role " + std::to_string(int(role));
    }
}

// A snapshot of one node, taken during the walk. The strings are copies, but iface and object are
// the toolkit's own pointers, so they are only usable while the window and its interfaces still
// exist.
struct AccessibleNode {
    QAccessibleInterface* iface = nullptr;
    QObject* object = nullptr;
    int depth = 0;
    std::string role, name, value, labelledBy, description;
    bool enabled = false, checked = false, checkable = false, invisible = false;
    // The objects of the nodes above it, nearest first, up to the window.
    std::vector<QObject*> ancestors;
};

inline std::string Text(QAccessibleInterface* iface, QAccessible::Text t) {
    return iface->text(t).toStdString();
}

inline AccessibleNode NodeFor(QAccessibleInterface* iface, int depth,
                              std::vector<QObject*> ancestors) {
    AccessibleNode n;
    n.iface = iface;
    n.object = iface->object();
    n.depth = depth;
    n.role = RoleName(iface->role());
    n.name = Text(iface, QAccessible::Name);
    n.value = Text(iface, QAccessible::Value);
    n.description = Text(iface, QAccessible::Description);
    // Only the first label relation is read, and only its name. Further labels are ignored, and
    // with none labelledBy stays empty.
    const auto labels = iface->relations(QAccessible::Label);
    if (!labels.isEmpty())
        n.labelledBy = Text(labels.first().first, QAccessible::Name);
    const QAccessible::State s = iface->state();
    // The state has a disabled flag, not an enabled one, so it is inverted here.
    n.enabled = !s.disabled;
    n.checked = s.checked;
    n.checkable = s.checkable;
    n.invisible = s.invisible;
    // ancestors arrives by value and is moved in, so each node owns its own list.
    n.ancestors = std::move(ancestors);
    return n;
}

// Every node under `window`, depth first, the window itself at depth 0.
inline std::vector<AccessibleNode> AccessibleTree(QWidget& window) {
    std::vector<AccessibleNode> nodes;
    // Walk keeps a reference to the result and calls itself once for each child. Each call gets
    // its own copy of the ancestor list, so one sibling's entries never reach another sibling.
    struct Walk {
        std::vector<AccessibleNode>& nodes;
        void operator()(QAccessibleInterface* iface, int depth, std::vector<QObject*> above) {
            // A null or invalid interface quietly ends that branch. Once more than 5000 nodes are
            // stored, every further call returns at once, so the result holds at most 5001 nodes.
            if (iface == nullptr || !iface->isValid() || nodes.size() > 5000)
                return;
            // The node gets the list as it stood above it. This node's object then goes to the
            // front, so for window > group > button the button gets [group, window].
            nodes.push_back(NodeFor(iface, depth, above));
            above.insert(above.begin(), iface->object());
            for (int i = 0; i < iface->childCount(); ++i)
                (*this)(iface->child(i), depth + 1, above);
        }
    };
    // The walk starts at the window's own interface, at depth 0, with no ancestors.
    Walk{nodes}(QAccessible::queryAccessibleInterface(&window), 0, {});
    return nodes;
}

// The node of `object`, or nullptr.
inline const AccessibleNode* NodeOf(const std::vector<AccessibleNode>& tree,
                                    const QObject* object) {
    for (const AccessibleNode& n : tree) {
        // A null object never matches, even though nodes without an object store nullptr. With
        // duplicates, the first node in depth-first order wins.
        if (n.object == object && object != nullptr)
            return &n;
    }
    return nullptr;
}

}  // namespace netvane::testing
