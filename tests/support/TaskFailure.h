#pragma once
// The error a failing task throws, for tests that check how a call fails.

#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvane::test {

/// Runs `task` and returns the error it threw as type E; a success or an
/// error of another type fails the test.
template <class E, class T> E failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
        ADD_FAILURE() << "the call succeeded";
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another error: " << e.what();
    }
    throw std::runtime_error("no failure of the expected type");
}

} // namespace tolvane::test
