#pragma once

// The built demo catalogue's files of one offer (revision 1, market "de",
// German, standard variants) copied into a build folder as the installer
// leaves them.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#ifdef KOL_DEMO_DIR
namespace demoscreen {

inline void installDemo(const std::string& buildFolder)
{
    const QString offer = QString(KOL_DEMO_DIR) + "/catalogue/revisions/1/de-deu/files/";
    const QString to = QString::fromStdString(buildFolder);
    for (const char* package : {"base-installation", "produktsuche", "faq"}) {
        const QString from = offer + package + "/standard";
        ASSERT_TRUE(QFileInfo(from).isDir()) << from.toStdString();
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
        }
    }
}

} // namespace demoscreen
#endif
