#pragma once

#include "Uuid.h"

#include <cstdint>
#include <string>

namespace pelto {

// Why a custom definition produced no provider. The description is the message the
// data manager lists, after the definition's name and ": ".
struct CustomValidationError {
    enum class Kind {
        missingProviderReference,
        missingDisplayName,
        missingStaticValues,
        missingTemplate,
        missingNumberRange,
        invalidNumberRange,
        emptyComposite,
        dependencyCycle,
        // Limits that keep generation bounded: a composite's value is built by calling
        // the providers it uses, so nesting depth and total size are capped when it is built.
        compositeTooDeep,
        compositeTooLarge,
        // A composite whose value could outgrow maximumCompositeLength: a small file must not
        // make values of gigabytes by referring many times to long values.
        compositeTooLong,
        // The references among the definitions need more resolution work than any real
        // file does (a guard against files crafted to take exponential time).
        dependenciesTooComplex,
    };

    Kind kind;
    // The missing provider's id (missingProviderReference only).
    Uuid providerID{};

    static CustomValidationError missingReference(const Uuid& id) {
        return {Kind::missingProviderReference, id};
    }

    std::string description() const;

    friend bool operator==(const CustomValidationError& a, const CustomValidationError& b) {
        return a.kind == b.kind &&
               (a.kind != Kind::missingProviderReference || a.providerID == b.providerID);
    }
};

// How deep composites may nest (a composite using a composite is depth 2) and how many
// segments one value may expand to, counting those of the composites it uses.
inline constexpr int maximumCompositeDepth = 100;
inline constexpr std::uint64_t maximumCompositeSegments = 10000;
// How many bytes one composite value may reach, counting the longest value of every custom
// provider it uses (built-in values are short and not counted).
inline constexpr std::uint64_t maximumCompositeLength = 1u << 20;

} // namespace pelto
