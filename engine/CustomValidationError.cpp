/*
 * Picks the sentence by kind alone and reads providerID just for a missing reference, so other
 * kinds can leave it at its default. The composite limits are formatted from the header's
 * constants, which keeps the text in step when a limit changes.
 */
#include "CustomValidationError.h"

namespace pelto {

std::string CustomValidationError::description() const {
    switch (kind) {
    case Kind::missingProviderReference:
        return "Referenced provider is missing: " + providerID.uppercaseString() + ".";
    case Kind::missingDisplayName:
        return "Display name is required.";
    case Kind::missingStaticValues:
        return "Static list mocks require at least one value.";
    case Kind::missingTemplate:
        return "Template mocks require a template.";
    case Kind::missingNumberRange:
        return "Number range mocks require minimum and maximum values.";
    case Kind::invalidNumberRange:
        return "Number range minimum cannot be greater than maximum.";
    case Kind::emptyComposite:
        return "Composite providers require at least one non-empty segment.";
    case Kind::dependencyCycle:
        return "Composite provider dependencies contain a cycle.";
    case Kind::compositeTooDeep:
        return "Composite providers can be nested at most " +
               std::to_string(maximumCompositeDepth) + " levels deep.";
    case Kind::compositeTooLarge:
        return "Composite providers can expand to at most " +
               std::to_string(maximumCompositeSegments) + " segments.";
    case Kind::compositeTooLong:
        // The limit is 1u << 20 and is printed unscaled, so the text reads "at most 1048576 bytes
        // of text."
        return "Composite providers can expand to at most " +
               std::to_string(maximumCompositeLength) + " bytes of text.";
    case Kind::dependenciesTooComplex:
        return "Composite provider dependencies are too complex to resolve.";
    }
    // Reached only when kind holds none of the enumerators. With no default label, a compiler that
    // checks enum switches can point out a new kind that has no message.
    return {};
}

} // namespace pelto
