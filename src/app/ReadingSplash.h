// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <memory>

class QLabel;

namespace app {

class TLogoForm;

// The splash while the archive is read at start, which for a large or damaged file can take a
// while: the title picture with a line saying that reading goes on and how much has been read.
// It appears only when reading takes longer than a moment. Closing it (a click, as any splash)
// ends the reading.
class ReadingSplash final
{
public:
    ReadingSplash();
    ~ReadingSplash();
    ReadingSplash(const ReadingSplash&) = delete;
    ReadingSplash& operator=(const ReadingSplash&) = delete;

    // Shows how much is read and handles what waits (painting, the click); false once closed.
    bool progress(std::uint64_t bytesRead);
    // While the window waits for the archive's long texts, read after the window came up: says
    // so and keeps painting. The window's input waits meanwhile.
    void waiting();

    TLogoForm* form() const { return form_.get(); }

private:
    std::unique_ptr<TLogoForm> form_;
    QLabel* status_;
    QElapsedTimer elapsed_;
    bool shown_ = false;
};

} // namespace app
