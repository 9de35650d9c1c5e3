#pragma once

// CRunScope: marks one run of the control (a preparation or a build) for as long as it
// lives. It sets the run's flag, holds a reference to the control so that a client that
// releases the control from an event handler cannot free it under the running loop, gives
// the run fresh path facts (what it learns about paths on disk, shared by every thread
// of the run: files are taken to stay as they are while one run lasts, and may change
// before the next), and on every way out (return or exception) drops the facts and clears
// the flag before it lets go.

#include <memory>

#include "common/PathFacts.h"
#include "platform/base/Types.h"
#include "platform/com/Unknown.h"

class CRunScope {
public:
    CRunScope(IUnknown* control, BOOL& runFlag, std::unique_ptr<CPathFacts>& pathFacts)
        : m_keepAlive(control), m_runFlag(runFlag), m_pathFacts(pathFacts) {
        m_runFlag = TRUE;
        m_pathFacts = std::make_unique<CPathFacts>();
    }
    ~CRunScope() {
        m_pathFacts.reset();
        m_runFlag = FALSE;
    }

    CRunScope(const CRunScope&) = delete;
    CRunScope& operator=(const CRunScope&) = delete;

private:
    // Declared first, so it is released last, after the flag is cleared.
    leaf::ComPtr<IUnknown> m_keepAlive;
    BOOL& m_runFlag;
    std::unique_ptr<CPathFacts>& m_pathFacts;
};
