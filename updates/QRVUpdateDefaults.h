#pragma once

namespace pelto {

// Fixed values of the update client.
struct QRVUpdateDefaults {
    // The maker's downloads endpoint; each product's feed is in a folder named by its slug.
    static constexpr const char* baseURL = "https://downloads.qrv.works/";
    static constexpr const char* feedFileName = "appcast.xml";
    // The feed's detached Ed25519 signature, next to it.
    static constexpr const char* feedSignatureFileName = "appcast.xml.sig";
};

} // namespace pelto
