#pragma once
// A component that writes down every lifecycle call it gets, so tests can compare the order.
#include <string>
#include <vector>

#include "engine/Component.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class Probe : public engine::Component {
public:
    Probe(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
    int setting = 0;  // set by a builder; Awake records what it saw
    int settingSeenInAwake = -1;

    void Awake() override {
        settingSeenInAwake = setting;
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

protected:
    void Note(const std::string& what) { journal_->push_back(tag_.empty() ? what : tag_ + "." + what); }
    Journal* journal_;
    std::string tag_;
};

}  // namespace enginetest
