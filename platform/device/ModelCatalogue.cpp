/*
 * Builds, once per process, the catalogue of known device models from a fixed table, and answers
 * lookups by machine identifier and by display name. The constructor turns each table row into one
 * Model in models_ and records all of that row's identifiers in the parallel identifiers_ list. It
 * also maps every identifier and the display name to the row's index in two hash maps, and each
 * lookup copies out of models_. The current model starts as an unrecognised one named after the
 * host machine, and it changes only through setCurrent or resetToDefault. The static helpers build
 * unrecognised and simulator models without touching the table.
 */
#include "platform/device/ModelCatalogue.h"

#include <sys/utsname.h>

#include <string_view>

namespace device {

namespace {

// One catalogue entry before it becomes a Model. The views refer to string literals in rows(),
// which live for the whole program, and the constructor copies them into owned strings.
struct Row {
    std::string_view displayName;
    Idiom idiom;
    double pixelsPerInch;  // 0: the model has no screen
    std::vector<std::string_view> identifiers;
};

// Our own table: marketing names, the machine identifiers of every variant (cellular, carrier and
// region variants have their own), and the screen density in pixels per inch.
std::vector<Row> rows() {
    // The row order is the order all() returns. The first identifier of each row is the one the
    // model carries in all() and in byDisplayName.
    return {
        {"iPod touch (5th generation)", Idiom::pod, 326, {"iPod5,1"}},
        {"iPod touch (6th generation)", Idiom::pod, 326, {"iPod7,1"}},
        {"iPod touch (7th generation)", Idiom::pod, 326, {"iPod9,1"}},

        {"iPhone 4", Idiom::phone, 326, {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
        {"iPhone 4s", Idiom::phone, 326, {"iPhone4,1"}},
        {"iPhone 5", Idiom::phone, 326, {"iPhone5,1", "iPhone5,2"}},
        {"iPhone 5c", Idiom::phone, 326, {"iPhone5,3", "iPhone5,4"}},
        {"iPhone 5s", Idiom::phone, 326, {"iPhone6,1", "iPhone6,2"}},
        {"iPhone 6", Idiom::phone, 326, {"iPhone7,2"}},
        {"iPhone 6 Plus", Idiom::phone, 401, {"iPhone7,1"}},
        {"iPhone 6s", Idiom::phone, 326, {"iPhone8,1"}},
        {"iPhone 6s Plus", Idiom::phone, 401, {"iPhone8,2"}},
        {"iPhone SE", Idiom::phone, 326, {"iPhone8,4"}},
        {"iPhone 7", Idiom::phone, 326, {"iPhone9,1", "iPhone9,3"}},
        {"iPhone 7 Plus", Idiom::phone, 401, {"iPhone9,2", "iPhone9,4"}},
        {"iPhone 8", Idiom::phone, 326, {"iPhone10,1", "iPhone10,4"}},
        {"iPhone 8 Plus", Idiom::phone, 401, {"iPhone10,2", "iPhone10,5"}},
        {"iPhone X", Idiom::phone, 458, {"iPhone10,3", "iPhone10,6"}},
        {"iPhone Xs", Idiom::phone, 458, {"iPhone11,2"}},
        {"iPhone Xs Max", Idiom::phone, 458, {"iPhone11,4", "iPhone11,6"}},
        // The marketing name is written with a small-capital R (U+0280).
        {"iPhone X\u0280", Idiom::phone, 326, {"iPhone11,8"}},
        {"iPhone 11", Idiom::phone, 326, {"iPhone12,1"}},
        {"iPhone 11 Pro", Idiom::phone, 458, {"iPhone12,3"}},
        {"iPhone 11 Pro Max", Idiom::phone, 458, {"iPhone12,5"}},
        {"iPhone SE (2nd generation)", Idiom::phone, 326, {"iPhone12,8"}},
        {"iPhone 12 mini", Idiom::phone, 476, {"iPhone13,1"}},
        {"iPhone 12", Idiom::phone, 460, {"iPhone13,2"}},
        {"iPhone 12 Pro", Idiom::phone, 460, {"iPhone13,3"}},
        {"iPhone 12 Pro Max", Idiom::phone, 458, {"iPhone13,4"}},
        {"iPhone 13 Pro", Idiom::phone, 460, {"iPhone14,2"}},
        {"iPhone 13 Pro Max", Idiom::phone, 458, {"iPhone14,3"}},
        {"iPhone 13 mini", Idiom::phone, 476, {"iPhone14,4"}},
        {"iPhone 13", Idiom::phone, 460, {"iPhone14,5"}},
        {"iPhone SE (3rd generation)", Idiom::phone, 326, {"iPhone14,6"}},
        {"iPhone 14", Idiom::phone, 460, {"iPhone14,7"}},
        {"iPhone 14 Plus", Idiom::phone, 458, {"iPhone14,8"}},
        {"iPhone 14 Pro", Idiom::phone, 460, {"iPhone15,2"}},
        {"iPhone 14 Pro Max", Idiom::phone, 460, {"iPhone15,3"}},
        {"iPhone 15", Idiom::phone, 460, {"iPhone15,4"}},
        {"iPhone 15 Plus", Idiom::phone, 460, {"iPhone15,5"}},
        {"iPhone 15 Pro", Idiom::phone, 460, {"iPhone16,1"}},
        {"iPhone 15 Pro Max", Idiom::phone, 460, {"iPhone16,2"}},
        {"iPhone 16 Pro", Idiom::phone, 460, {"iPhone17,1"}},
        {"iPhone 16 Pro Max", Idiom::phone, 460, {"iPhone17,2"}},
        {"iPhone 16", Idiom::phone, 460, {"iPhone17,3"}},
        {"iPhone 16 Plus", Idiom::phone, 460, {"iPhone17,4"}},

        {"iPad 2", Idiom::pad, 132, {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}},
        {"iPad (3rd generation)", Idiom::pad, 264, {"iPad3,1", "iPad3,2", "iPad3,3"}},
        {"iPad (4th generation)", Idiom::pad, 264, {"iPad3,4", "iPad3,5", "iPad3,6"}},
        {"iPad Air", Idiom::pad, 264, {"iPad4,1", "iPad4,2", "iPad4,3"}},
        {"iPad Air 2", Idiom::pad, 264, {"iPad5,3", "iPad5,4"}},
        {"iPad (5th generation)", Idiom::pad, 264, {"iPad6,11", "iPad6,12"}},
        {"iPad (6th generation)", Idiom::pad, 264, {"iPad7,5", "iPad7,6"}},
        {"iPad Air (3rd generation)", Idiom::pad, 264, {"iPad11,3", "iPad11,4"}},
        {"iPad (7th generation)", Idiom::pad, 264, {"iPad7,11", "iPad7,12"}},
        {"iPad (8th generation)", Idiom::pad, 264, {"iPad11,6", "iPad11,7"}},
        {"iPad (9th generation)", Idiom::pad, 264, {"iPad12,1", "iPad12,2"}},
        {"iPad (10th generation)", Idiom::pad, 264, {"iPad13,18", "iPad13,19"}},
        {"iPad Air (4th generation)", Idiom::pad, 264, {"iPad13,1", "iPad13,2"}},
        {"iPad Air (5th generation)", Idiom::pad, 264, {"iPad13,16", "iPad13,17"}},
        {"iPad Air (11-inch) (M2)", Idiom::pad, 264, {"iPad14,8", "iPad14,9"}},
        {"iPad Air (13-inch) (M2)", Idiom::pad, 264, {"iPad14,10", "iPad14,11"}},
        {"iPad Mini", Idiom::pad, 163, {"iPad2,5", "iPad2,6", "iPad2,7"}},
        {"iPad Mini 2", Idiom::pad, 326, {"iPad4,4", "iPad4,5", "iPad4,6"}},
        {"iPad Mini 3", Idiom::pad, 326, {"iPad4,7", "iPad4,8", "iPad4,9"}},
        {"iPad Mini 4", Idiom::pad, 326, {"iPad5,1", "iPad5,2"}},
        {"iPad Mini (5th generation)", Idiom::pad, 326, {"iPad11,1", "iPad11,2"}},
        {"iPad Mini (6th generation)", Idiom::pad, 326, {"iPad14,1", "iPad14,2"}},
        {"iPad Pro (9.7-inch)", Idiom::pad, 264, {"iPad6,3", "iPad6,4"}},
        {"iPad Pro (12.9-inch)", Idiom::pad, 264, {"iPad6,7", "iPad6,8"}},
        {"iPad Pro (12.9-inch) (2nd generation)", Idiom::pad, 264, {"iPad7,1", "iPad7,2"}},
        {"iPad Pro (10.5-inch)", Idiom::pad, 264, {"iPad7,3", "iPad7,4"}},
        {"iPad Pro (11-inch)", Idiom::pad, 264, {"iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4"}},
        {"iPad Pro (12.9-inch) (3rd generation)", Idiom::pad, 264, {"iPad8,5", "iPad8,6", "iPad8,7", "iPad8,8"}},
        {"iPad Pro (11-inch) (2nd generation)", Idiom::pad, 264, {"iPad8,9", "iPad8,10"}},
        {"iPad Pro (12.9-inch) (4th generation)", Idiom::pad, 264, {"iPad8,11", "iPad8,12"}},
        {"iPad Pro (11-inch) (3rd generation)", Idiom::pad, 264, {"iPad13,4", "iPad13,5", "iPad13,6", "iPad13,7"}},
        {"iPad Pro (12.9-inch) (5th generation)", Idiom::pad, 264, {"iPad13,8", "iPad13,9", "iPad13,10", "iPad13,11"}},
        {"iPad Pro (11-inch) (4th generation)", Idiom::pad, 264, {"iPad14,3", "iPad14,4"}},
        {"iPad Pro (12.9-inch) (6th generation)", Idiom::pad, 264, {"iPad14,5", "iPad14,6"}},
        {"iPad Pro (11-inch) (M4)", Idiom::pad, 264, {"iPad16,3", "iPad16,4"}},
        {"iPad Pro (13-inch) (M4)", Idiom::pad, 264, {"iPad16,5", "iPad16,6"}},

        {"HomePod", Idiom::homePod, 0, {"AudioAccessory1,1", "AudioAccessory1,2"}},
    };
}

}  // namespace

// A function-local static, built on the first call and kept for the life of the program; the
// language runs that first initialisation once even if two threads arrive together.
ModelCatalogue& ModelCatalogue::shared() {
    static ModelCatalogue catalogue;
    return catalogue;
}

ModelCatalogue::ModelCatalogue() {
    for (const Row& row : rows()) {
        // Taken before the push_back, so it is the index the new model will have in models_ and in
        // identifiers_, and both maps store it. For example, the first row gets 0 and the fourth
        // row ("iPhone 4") gets 3.
        const std::size_t index = models_.size();
        Model model;
        model.kind = Model::Kind::knownDevice;
        model.identifier = std::string(row.identifiers.front());
        model.displayName = std::string(row.displayName);
        // Zero marks a model without a screen, so HomePod gets no density rather than a density of
        // 0.
        if (row.pixelsPerInch > 0) model.pixelsPerInch = row.pixelsPerInch;
        model.idiom = row.idiom;
        // Looked up by display name; it is none when the display table lacks the name, as it does
        // for HomePod.
        model.display = displayOf(row.displayName);
        models_.push_back(std::move(model));

        // One list per row, pushed in step with models_, so identifiers_[i] belongs to models_[i].
        std::vector<std::string>& identifiers = identifiers_.emplace_back();
        for (std::string_view identifier : row.identifiers) {
            identifiers.emplace_back(identifier);
            // emplace leaves an existing key alone, so if two rows shared an identifier (or,
            // below, a display name), the earlier row would keep it.
            indexByIdentifier_.emplace(std::string(identifier), index);
        }
        indexByDisplayName_.emplace(std::string(row.displayName), index);
    }
    // Done last, so current_ starts as an unrecognised model named after the host machine and
    // never as a catalogue entry.
    resetToDefault();
}

void ModelCatalogue::resetToDefault() {
    current_ = unrecognised(hostMachineIdentifier());
}

std::optional<Model> ModelCatalogue::byIdentifier(std::string_view identifier) const {
    // The view is copied into a std::string because the map is keyed by std::string.
    const auto found = indexByIdentifier_.find(std::string(identifier));
    if (found == indexByIdentifier_.end()) return std::nullopt;
    // The stored model is copied and then given the identifier that matched. For example,
    // "iPhone9,3" yields "iPhone 7" with identifier "iPhone9,3", while all() and byDisplayName
    // give that model "iPhone9,1".
    Model model = models_[found->second];
    model.identifier = found->first;
    return model;
}

std::optional<Model> ModelCatalogue::byDisplayName(std::string_view displayName) const {
    const auto found = indexByDisplayName_.find(std::string(displayName));
    if (found == indexByDisplayName_.end()) return std::nullopt;
    return models_[found->second];
}

std::vector<std::string> ModelCatalogue::identifiersOf(std::string_view displayName) const {
    const auto found = indexByDisplayName_.find(std::string(displayName));
    if (found == indexByDisplayName_.end()) return {};
    // A copy of the row's list in table order; for example, "iPhone 4" gives three identifiers.
    return identifiers_[found->second];
}

// Only kind and identifier are set: idiom stays unspecified, and pixelsPerInch and display stay
// empty, so a table keyed by display name finds nothing for this model.
Model ModelCatalogue::unrecognised(std::string identifier) {
    Model model;
    model.kind = Model::Kind::unrecognised;
    model.identifier = std::move(identifier);
    return model;
}

// The given model is copied whole and only kind changes, so simulating a simulator yields the same
// simulated model. An unrecognised model passed in becomes a simulator with an empty display name,
// which description() then shows by its identifier.
Model ModelCatalogue::simulator(const Model& simulated) {
    Model model = simulated;
    model.kind = Model::Kind::simulator;
    return model;
}

std::string ModelCatalogue::hostMachineIdentifier() {
    // Zero-initialised, so machine is an empty C string unless uname fills it. A failing call and
    // an empty machine name both give "unknown".
    utsname name{};
    if (uname(&name) != 0 || name.machine[0] == '\0') return "unknown";
    return name.machine;
}

}  // namespace device
