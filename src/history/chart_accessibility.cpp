// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/chart_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace zorabo {

namespace {

// Gives the two drawn widgets the chart role in Qt's accessibility, once the install function has
// registered this factory; a null answer for another class leaves Qt to look further for its
// interface.
QAccessibleInterface* chartAccessible(const QString& className, QObject* object) {
    if ((className == QLatin1String("zorabo::BarChart") ||
         className == QLatin1String("zorabo::ReadingCalendar")) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    }
    return nullptr;
}

}  // namespace

void installChartAccessibility() {
    QAccessible::installFactory(chartAccessible);
}

}  // namespace zorabo
