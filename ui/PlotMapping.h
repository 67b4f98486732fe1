// ui/PlotMapping.h — the world-to-pixel arithmetic of CPlotMap, without a device context.
#pragma once

#include "ui/DrawableValues.h"

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const IntRect&) const = default;
};

struct IntPoint {
    int x = 0;
    int y = 0;
    bool operator==(const IntPoint&) const = default;
};

// Maps a world window (x min, y min) .. (x max, y max) onto a device rectangle. Device y
// grows downwards, so with y max above y min the y scale is negative. Conversions to
// pixels add +0.5 (x) or -0.5 (y) and truncate toward zero: a half pixel rounds away from
// the bottom-left corner for points inside the window. There is no clipping here; the
// drawing side clips to the device rectangle. Whatever the coordinate, the pixel is
// defined: one beyond kPixelLimit (an infinity too) is held there, and NaN lies on the
// rectangle's left or bottom edge.
class PlotMapping {
public:
    PlotMapping() { Rescale(); }

    void SetDeviceRect(int left, int top, int right, int bottom) {
        rect_ = {left, top, right, bottom};
        origin_ = {left, top};
        Rescale();
    }
    void SetDeviceRect(const IntRect& r) { SetDeviceRect(r.left, r.top, r.right, r.bottom); }
    // The world window must have a non-zero width and height.
    void SetWorld(double xMin, double yMin, double xMax, double yMax) {
        xMin_ = xMin;
        yMin_ = yMin;
        xMax_ = xMax;
        yMax_ = yMax;
        Rescale();
    }
    // Origin of the "device" operations, relative to the rectangle's top-left corner;
    // returns the previous origin.
    IntPoint SetOrigin(int dx, int dy) {
        const IntPoint previous = origin_;
        origin_ = {rect_.left + dx, rect_.top + dy};
        return previous;
    }

    int ToDeviceX(double x) const {
        return rect_.left + PixelFromCoordinate((static_cast<long double>(x) - xMin_) * xScale_ + 0.5L);
    }
    int ToDeviceY(double y) const {
        return rect_.bottom + PixelFromCoordinate((static_cast<long double>(y) - yMin_) * yScale_ - 0.5L);
    }
    void ToDevice(double x, double y, int* px, int* py) const {
        *px = ToDeviceX(x);
        *py = ToDeviceY(y);
    }
    double ToWorldX(int px) const { return static_cast<double>(px - rect_.left) / xScale_ + xMin_; }
    double ToWorldY(int py) const { return static_cast<double>(py - rect_.bottom) / yScale_ + yMin_; }
    void ToWorld(int px, int py, double* x, double* y) const {
        *x = ToWorldX(px);
        *y = ToWorldY(py);
    }
    void OffsetToDevice(int dx, int dy, int* px, int* py) const {
        *px = dx + origin_.x;
        *py = dy + origin_.y;
    }
    void DeviceToOffset(int px, int py, int* dx, int* dy) const {
        *dx = px - origin_.x;
        *dy = py - origin_.y;
    }

    const IntRect& DeviceRect() const { return rect_; }
    IntPoint Origin() const { return origin_; }
    double XScale() const { return xScale_; }
    double YScale() const { return yScale_; }

private:
    void Rescale() {
        xScale_ = (rect_.right - rect_.left) / (xMax_ - xMin_);
        yScale_ = (rect_.top - rect_.bottom) / (yMax_ - yMin_);
    }

    IntRect rect_{0, 0, 100, 100};
    IntPoint origin_{0, 0};
    double xMin_ = 0;
    double yMin_ = 0;
    double xMax_ = 1;
    double yMax_ = 1;
    double xScale_ = 100;
    double yScale_ = -100;
};
