// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QString>
#include <cstdio>

#include "runtime/widgets/stopwatch_icon.h"

// Writes the icon as FOLDER/NxN/apps/zorabo.png for each size of the hicolor theme.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const int size : zorabo::kIconSizes) {
        // arg() fills both %1 places, so a size of 48 gives "48x48/apps".
        const QString apps = QStringLiteral("%1x%1/apps").arg(size);
        // mkpath() must come first, as save() creates no folders; it also succeeds when the folder
        // exists. The .png ending selects the format.
        if (!folder.mkpath(apps) || !zorabo::stopwatchImage(size).save(
                                        folder.filePath(apps + "/" + zorabo::kIconName + ".png"))) {
            // The first failure ends the run, and sizes already written stay on disk.
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
