#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/device/Model.h"

namespace device {

// The table of device models this program knows, and the model it runs on.
//
// On Linux there is no phone underneath: until a test or the host says otherwise, the current
// model is an unrecognised one named after the machine's architecture (`uname -m`), which every
// model-keyed table of the application treats as "no entry".
//
// Main thread only.
class ModelCatalogue {
public:
    static ModelCatalogue& shared();

    ModelCatalogue(const ModelCatalogue&) = delete;
    ModelCatalogue& operator=(const ModelCatalogue&) = delete;

    const Model& current() const { return current_; }
    void setCurrent(const Model& model) { current_ = model; }
    // Back to the model of the machine we run on (the test environment calls this between tests).
    void resetToDefault();

    // Every known model once, carrying its first machine identifier, in the catalogue's order.
    const std::vector<Model>& all() const { return models_; }
    // Exact, case-sensitive lookups. A model found by identifier carries that identifier.
    std::optional<Model> byIdentifier(std::string_view identifier) const;
    std::optional<Model> byDisplayName(std::string_view displayName) const;
    // Every machine identifier under which the model is sold; empty for an unknown name.
    std::vector<std::string> identifiersOf(std::string_view displayName) const;

    static Model unrecognised(std::string identifier);
    // A simulator of an already simulated model simulates that model, not a simulator.
    static Model simulator(const Model& simulated);
    // What `uname -m` reports, "unknown" if it cannot be read.
    static std::string hostMachineIdentifier();

private:
    ModelCatalogue();

    std::vector<Model> models_;
    std::vector<std::vector<std::string>> identifiers_;  // parallel to models_
    std::unordered_map<std::string, std::size_t> indexByIdentifier_;
    std::unordered_map<std::string, std::size_t> indexByDisplayName_;
    Model current_;
};

}  // namespace device
