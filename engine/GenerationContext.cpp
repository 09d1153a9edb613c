/*
 * Matches the stored locale text exactly, including case, so "de-de" or an absent setting keeps
 * the struct's default of en-US.
 */
#include "GenerationContext.h"

#include "SettingsStore.h"

namespace pelto {

GenerationContext defaultGenerationContext(const SettingsStore& settings) {
    GenerationContext context;
    const auto stored = settings.string(generationLocaleKey);
    if (stored == "de-DE") {
        context.locale = SupportedLocale::german;
    } else if (stored == "tr-TR") {
        context.locale = SupportedLocale::turkish;
    }
    return context;
}

} // namespace pelto
