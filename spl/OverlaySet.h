// spl/OverlaySet.h — the process-wide set of band-level records a meter keeps for
// comparison (its overlays), the same for every meter whose record is a row of band levels:
// the set owns its records, hands out the next of the 15 overlay colours, names each
// overlay after the file part of its record's path, and power-averages a record with the
// shown ones. Headless; COverlaySetList lets the overlay-manager dialog work on a set.
//
// A record type used here provides:
//   int colorIndex; int shown;          // overlay colour 0 .. 14, drawn when nonzero
//   std::string path;                   // the file the record came from or went to
//   std::string name;                   // the overlay's name in lists and copy headers
//   int bandCount; double bandLevel[];  // dB, bandCount of them
//   double widebandLevel;               // dB
//   bool Load(const std::string& path); // true when the file was read; on false the record
//                                       // must be as it was
// and is copyable.
#pragma once

#include "core/GraphColors.h"
#include "ui/OverlayManagerModel.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The file part of a path, extension included.
inline std::string PathFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <typename Record>
class COverlaySet {
public:
    int Count() const { return int(records_.size()); }
    bool Empty() const { return records_.empty(); }
    Record& At(int i) { return *records_[std::size_t(i)]; }
    const Record& At(int i) const { return *records_[std::size_t(i)]; }

    // 0 for the first overlay, else the colour after the last one's, round the 15.
    int NextColorIndex() const {
        return records_.empty() ? 0 : (records_.back()->colorIndex + 1) % kOverlayColorCount;
    }

    // A copy of `current`, in the next colour, named after the file part of its path (a
    // measurement never saved is named after the untitled path it starts with), shown.
    Record& AddCopy(const Record& current) {
        auto overlay = std::make_unique<Record>(current);
        overlay->colorIndex = NextColorIndex();
        overlay->name = PathFileName(current.path);
        overlay->shown = 1;
        records_.push_back(std::move(overlay));
        return *records_.back();
    }

    // Overlay i becomes a copy of `current` that keeps its colour; false, with nothing
    // changed, for an index outside the set.
    bool Replace(int i, const Record& current) {
        if (i < 0 || i >= Count())
            return false;
        auto overlay = std::make_unique<Record>(current);
        overlay->colorIndex = records_[std::size_t(i)]->colorIndex;
        overlay->name = PathFileName(current.path);
        overlay->shown = 1;
        records_[std::size_t(i)] = std::move(overlay);
        return true;
    }

    // A new record read from the file, appended in the next colour and named after the
    // file. A file that does not load adds nothing: a default record would be drawn,
    // exported and averaged as if it had been measured.
    bool LoadAppend(const std::string& path) {
        auto overlay = std::make_unique<Record>();
        if (!overlay->Load(path))
            return false;
        overlay->colorIndex = NextColorIndex();
        overlay->name = PathFileName(path);
        overlay->shown = 1;
        records_.push_back(std::move(overlay));
        return true;
    }

    bool DeleteLast() {
        if (records_.empty())
            return false;
        records_.pop_back();
        return true;
    }
    void Delete(int i) {
        if (i >= 0 && i < Count())
            records_.erase(records_.begin() + i);
    }
    void DeleteAll() { records_.clear(); }

    int CountShown() const {
        int n = 0;
        for (const auto& r : records_) n += r->shown ? 1 : 0;
        return n;
    }
    // The shown overlays in set order (the columns of the exports, the curves drawn).
    std::vector<const Record*> Shown() const {
        std::vector<const Record*> shown;
        for (const auto& r : records_)
            if (r->shown)
                shown.push_back(r.get());
        return shown;
    }

    // Each band level of `record` and its wideband level become the power mean of its own
    // and the shown overlays' (a mean below 1e-30 gives -300 dB). False, with nothing
    // changed, when no overlay is shown; what else follows from the levels is the caller's.
    bool AverageInto(Record* record) const {
        const std::vector<const Record*> shown = Shown();
        if (shown.empty())
            return false;
        const double n = double(shown.size() + 1);
        auto mean = [n](double power) { return power / n < 1e-30 ? -300.0 : 10 * std::log10(power / n); };
        for (int k = 0; k < record->bandCount; ++k) {
            double power = std::pow(10.0, record->bandLevel[k] / 10);
            for (const Record* o : shown)
                if (k < o->bandCount)
                    power += std::pow(10.0, o->bandLevel[k] / 10);
            record->bandLevel[k] = mean(power);
        }
        double wide = std::pow(10.0, record->widebandLevel / 10);
        for (const Record* o : shown) wide += std::pow(10.0, o->widebandLevel / 10);
        record->widebandLevel = mean(wide);
        return true;
    }

private:
    std::vector<std::unique_ptr<Record>> records_;
};

// The overlay manager's view of a set: rows follow the overlays by position; Add and
// Replace take the graph's current record; every change asks the graph to redraw.
template <typename Record>
class COverlaySetList : public OverlayListAdapter {
public:
    COverlaySetList(COverlaySet<Record>& set, std::function<const Record*()> current, std::function<void()> repaint)
        : set_(set), current_(std::move(current)), repaint_(std::move(repaint)) {}

    int Count() const override { return set_.Count(); }
    std::string Name(int i) const override { return set_.At(i).name; }
    void SetName(int i, const std::string& name) override { set_.At(i).name = name; }
    bool Visible(int i) const override { return set_.At(i).shown != 0; }
    void SetVisible(int i, bool visible) override { set_.At(i).shown = visible ? 1 : 0; }
    int ColorSlot(int i) const override { return set_.At(i).colorIndex; }
    void SetColorSlot(int i, int slot) override { set_.At(i).colorIndex = slot; }
    void Delete(int i) override { set_.Delete(i); }
    void DeleteAll() override { set_.DeleteAll(); }
    bool AddWhole() override {
        const Record* current = current_();
        if (!current)
            return false;
        set_.AddCopy(*current);
        return true;
    }
    // A band-level record has no cursor range to add from.
    bool AddAboveCursor() override { return false; }
    bool AddBelowCursor() override { return false; }
    bool Replace(int i) override {
        const Record* current = current_();
        return current && set_.Replace(i, *current);
    }
    void Repaint() override {
        if (repaint_)
            repaint_();
    }

private:
    COverlaySet<Record>& set_;
    std::function<const Record*()> current_;
    std::function<void()> repaint_;
};
