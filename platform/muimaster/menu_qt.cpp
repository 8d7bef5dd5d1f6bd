// Qt menus of menu strips: a window's menu bar and an area's pop-up menu.
#include "mui_private.h"

#include <QMenu>
#include <QMenuBar>

namespace mui {

namespace {

using Chosen = void (*)(Object* item, void* ctx);

// Walks the members of a Menu or a Menuitem in list order. Members that are not items are skipped,
// and bars become separators. An item that has members becomes a sub-menu filled recursively, and
// that item gets no action of its own. Every other item becomes an action whose data holds the
// item's address.
void FillMenu(QMenu* menu, Object* family, Chosen chosen, void* ctx)
{
    FamilyData* data = FamilyOf(family);
    if (data == nullptr) {
        return;
    }
    ForEachMember(&data->children, [&](Object* item) {
        MenuitemData* itemData = MenuitemOf(item);
        if (itemData == nullptr) {
            return;
        }
        if (itemData->bar) {
            menu->addSeparator();
            return;
        }
        const QString title = QString::fromUtf8(itemData->title.c_str());
        FamilyData* sub = FamilyOf(item);
        // In an empty MinList the head is the tail sentinel, whose successor is NULL. So this
        // tests for at least one sub-item.
        if (sub != nullptr && sub->children.mlh_Head->mln_Succ != nullptr) {
            FillMenu(menu->addMenu(title), item, chosen, ctx);
            return;
        }
        QAction* action = menu->addAction(title);
        // Tests find the action of an item by this value.
        action->setData(QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<IPTR>(item))));
        action->setEnabled(itemData->enabled);
        if (itemData->checkit) {
            action->setCheckable(true);
            action->setChecked(itemData->checked);
        }
        // The whole shortcut text follows "Ctrl+". For example, "Q" gives the sequence Ctrl+Q.
        if (!itemData->shortcut.empty()) {
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") +
                                             QString::fromUtf8(itemData->shortcut.c_str())));
        }
        // A menu may outlive its item (a pop-up still shown when the item is disposed).
        QObject::connect(action, &QAction::triggered,
                         [item, alive = AliveToken(item), chosen, ctx] {
                             // The token turns false when the item is disposed. Testing the
                             // pointer itself covers an object that gave no token.
                             if (alive && *alive) {
                                 chosen(item, ctx);
                             }
                         });
    });
}

} // namespace

// Members that are not menus are skipped. Each menu becomes a QMenu parented to the bar, which
// deletes it. Disabling the QMenu disables all of its actions along with it.
void FillMenuBar(Object* strip, QMenuBar* bar, Chosen chosen, void* ctx)
{
    FamilyData* data = FamilyOf(strip);
    if (data == nullptr) {
        return;
    }
    ForEachMember(&data->children, [&](Object* menuObject) {
        MenuData* menuData = MenuOf(menuObject);
        if (menuData == nullptr) {
            return;
        }
        auto* menu = new QMenu(QString::fromUtf8(menuData->title.c_str()), bar);
        menu->setEnabled(menuData->enabled);
        FillMenu(menu, menuObject, chosen, ctx);
        bar->addMenu(menu);
    });
}

// The returned menu has no parent, so the caller owns it. The answer is NULL when the strip is no
// family.
QMenu* BuildPopupMenu(Object* strip, Chosen chosen, void* ctx)
{
    FamilyData* data = FamilyOf(strip);
    if (data == nullptr) {
        return nullptr;
    }
    auto* popup = new QMenu;
    ForEachMember(&data->children, [&](Object* menuObject) {
        MenuData* menuData = MenuOf(menuObject);
        if (menuData == nullptr) {
            return;
        }
        // A strip of one menu pops up its items; more menus become sub-menus.
        QMenu* target = popup;
        // This is true when the list has at least two members of any class. With one member, that
        // member's successor is the tail sentinel, whose successor is NULL.
        if (data->children.mlh_Head->mln_Succ->mln_Succ != nullptr) {
            target = popup->addMenu(QString::fromUtf8(menuData->title.c_str()));
        } else {
            popup->setTitle(QString::fromUtf8(menuData->title.c_str()));
        }
        FillMenu(target, menuObject, chosen, ctx);
    });
    return popup;
}

} // namespace mui
