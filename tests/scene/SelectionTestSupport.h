// A library of plain instances (no figures are loaded) and a stage that records what the selection asks of it.
#pragma once

#include "library/Library.h"
#include "description/PictureFrameDescription.h"
#include "scene/PictureFrameSelection.h"

#include <memory>
#include <vector>

namespace kw::wv::testing {

class RecordingStage : public PictureFrameStage {
public:
    void resetScene() override { ++resets; }
    void addPictureFrame(PictureFrameDescription* description) override { shown.push_back(description); }

    int resets = 0;
    std::vector<PictureFrameDescription*> shown;
};

class TestLibrary {
public:
    // One instance per frequency, named "frame0", "frame1", …, each with the given play time.
    explicit TestLibrary(std::vector<int> frequencies, int time = 50) {
        for (size_t i = 0; i < frequencies.size(); ++i) {
            _owned.emplace_back(new PictureFrameDescription());
            PictureFrameDescription* d = _owned.back().get();
            d->setName(String(("frame" + std::to_string(i)).c_str()));
            d->setFrequency(frequencies[i]);
            d->setTime(time);
            library.instanceList.append(d);
        }
    }
    int indexOf(const PictureFrameDescription* d) const {
        for (int i = 0; i < library.instanceList.getCount(); ++i) {
            if (library.instanceList[i] == d) return i;
        }
        return -1;
    }

    Library library;

private:
    std::vector<std::unique_ptr<PictureFrameDescription>> _owned;
};

} // namespace kw::wv::testing
