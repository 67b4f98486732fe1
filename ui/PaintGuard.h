// ui/PaintGuard.h — marks a paint in progress for as long as it runs, however it ends, so a
// graph can skip a paint asked for from inside one (no wx).
#pragma once

class PaintGuard {
public:
    explicit PaintGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~PaintGuard() { flag_ = false; }
    PaintGuard(const PaintGuard&) = delete;
    PaintGuard& operator=(const PaintGuard&) = delete;

private:
    bool& flag_;
};
