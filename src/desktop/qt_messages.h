// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace zorabo {

// Qt's message handler belongs to this module alone: whatever else wants Qt's messages
// registers here. Each message, on whatever thread it comes, is printed as Qt prints it
// unless a drop holds for it, then every watch sees it. The program's own lines (the
// categories of desktop/log_categories.h) are printed as "zorabo: <text>", the way the
// program words everything it says on the standard error. The handler is put in place with
// the first drop or watch, in front of the one Qt had.
using QtMessageTest = bool (*)(QtMsgType type, const QString& message);
using QtMessageSeen = void (*)(QtMsgType type, const QString& message);

// Messages for which `unwanted` holds are not printed, to the end of the program. The same
// drop given again counts once.
void dropQtMessages(QtMessageTest unwanted);

// While it lives, `seen` sees every message once it has been printed or dropped.
class QtMessageWatch {
  public:
    explicit QtMessageWatch(QtMessageSeen seen);
    ~QtMessageWatch();
    QtMessageWatch(const QtMessageWatch&) = delete;
    QtMessageWatch& operator=(const QtMessageWatch&) = delete;

  private:
    QtMessageSeen seen_;
};

}  // namespace zorabo
