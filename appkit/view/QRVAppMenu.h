#pragma once

#include "QRVCommandActions.h"
#include "QRVSupportActions.h"

#include <QList>

#include <functional>

class QMenu;

// The groups a product may put in its kit menu.
enum class QRVAppMenuSection { about, updates, support, diagnostics };

// The kit's menu items, added to a menu the product owns (its tray menu).
struct QRVAppMenu {
    // Adds the sections' items in the given order: about → "About <name>"; support → the
    // "<name> Help" submenu ("Contact Support" with a contact address, "Open Website", "Copy
    // Diagnostic Info"); diagnostics → "Copy Diagnostic Info". updates is not offered here yet.
    // Outcomes worth telling the user (a mail link nobody opened) go to report.
    static void addItems(QMenu& menu, const QList<QRVAppMenuSection>& sections,
                         QRVCommandActions& commands, QRVSupportActions& support,
                         std::function<void(const QString&)> report);
};
