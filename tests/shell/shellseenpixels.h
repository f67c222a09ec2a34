// Shared by the shell screen tests: where their pictures go, and what the pixels of a picture
// of the shell say.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

// build/test-artifacts/shell-seen/, made when it is missing.
inline QString ShellSeenArtifactDir()
{
    QString sDir = QStringLiteral(KL_BINARY_DIR "/test-artifacts/shell-seen");
    QDir().mkpath(sDir);
    return sDir;
}

// Pixels of exactly the dialog box's colour in the middle third of the picture: the dialog is on
// screen when they fill a large part of it.
inline int DialogBoxPixels(const QImage &image)
{
    int n = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y)
        for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == 0x1b2838;
    return n;
}
