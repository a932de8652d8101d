// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// An encoded copy of a Jet 3 or Jet 4 file, as Access's "Encode Database" leaves one, made by
// the encoder the other tests and the damaged-file runs use.

#include <QProcess>
#include <QString>

namespace testsupport {

inline bool encodeArchive(const QString& plain, const QString& encoded)
{
    QProcess encoder;
    encoder.start(QStringLiteral("python3"), {QStringLiteral(KAVRESH_ENCODER), plain, encoded});
    return encoder.waitForFinished(60'000) && encoder.exitStatus() == QProcess::NormalExit &&
           encoder.exitCode() == 0;
}

} // namespace testsupport
