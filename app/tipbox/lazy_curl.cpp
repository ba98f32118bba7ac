// libcurl opened at the first web call, not at load: it pulls in some thirty libraries (TLS,
// Kerberos, LDAP, SSH ...), and scripted runs, which are offline, never use it.
//
// The executable defines the curl functions the web kit uses; the first call opens the library
// with dlopen and each call goes on to it. The two functions with a variable argument read it
// by the type the option's number gives (as libcurl itself does) and pass it on so typed.
// Without the library every call fails with CURLE_FAILED_INIT or a null handle, which the web
// kit reports as a failed request.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

using FunctionPointer = void (*)();

struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAdd = nullptr;
    decltype(&curl_multi_remove_handle) multiRemove = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    bool ok = false;
};

const Curl& curl() {
    static Curl c;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
            if ((lib = dlopen(name, RTLD_LAZY | RTLD_LOCAL))) break;
        if (!lib) return;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn) all = false;
        };
        get(c.globalInit, "curl_global_init");
        get(c.easyInit, "curl_easy_init");
        get(c.easyCleanup, "curl_easy_cleanup");
        get(c.easySetopt, "curl_easy_setopt");
        get(c.easyGetinfo, "curl_easy_getinfo");
        get(c.easyStrerror, "curl_easy_strerror");
        get(c.multiInit, "curl_multi_init");
        get(c.multiCleanup, "curl_multi_cleanup");
        get(c.multiAdd, "curl_multi_add_handle");
        get(c.multiRemove, "curl_multi_remove_handle");
        get(c.multiPerform, "curl_multi_perform");
        get(c.multiInfoRead, "curl_multi_info_read");
        get(c.slistAppend, "curl_slist_append");
        get(c.slistFreeAll, "curl_slist_free_all");
        c.ok = all;
    });
    return c;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return curl().ok ? curl().globalInit(flags) : CURLE_FAILED_INIT;
}
CURL* curl_easy_init(void) {
    return curl().ok ? curl().easyInit() : nullptr;
}
void curl_easy_cleanup(CURL* handle) {
    if (curl().ok) curl().easyCleanup(handle);
}
// Request headers (the uploads to the game's own server). Every transfer frees its list, most
// of them an empty one: that must not open the library.
curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return curl().ok ? curl().slistAppend(list, text) : nullptr;
}
void curl_slist_free_all(curl_slist* list) {
    if (list && curl().ok) curl().slistFreeAll(list);
}
const char* curl_easy_strerror(CURLcode code) {
    return curl().ok ? curl().easyStrerror(code) : "libcurl (libcurl.so.4) could not be loaded";
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    if (!curl().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode result;
    // The option's number says its argument's type, in ranges of 10000.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = curl().easySetopt(handle, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = curl().easySetopt(handle, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = curl().easySetopt(handle, option, va_arg(ap, FunctionPointer));
    else if (option < CURLOPTTYPE_BLOB)
        result = curl().easySetopt(handle, option, va_arg(ap, curl_off_t));
    else
        result = curl().easySetopt(handle, option, va_arg(ap, void*));
    va_end(ap);
    return result;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    if (!curl().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    CURLcode result;
    switch (info & CURLINFO_TYPEMASK) {
        case CURLINFO_STRING:
            result = curl().easyGetinfo(handle, info, va_arg(ap, char**));
            break;
        case CURLINFO_LONG:
            result = curl().easyGetinfo(handle, info, va_arg(ap, long*));
            break;
        case CURLINFO_DOUBLE:
            result = curl().easyGetinfo(handle, info, va_arg(ap, double*));
            break;
        case CURLINFO_OFF_T:
            result = curl().easyGetinfo(handle, info, va_arg(ap, curl_off_t*));
            break;
        case CURLINFO_SOCKET:
            result = curl().easyGetinfo(handle, info, va_arg(ap, curl_socket_t*));
            break;
        default:  // lists and other pointers
            result = curl().easyGetinfo(handle, info, va_arg(ap, void**));
            break;
    }
    va_end(ap);
    return result;
}

CURLM* curl_multi_init(void) {
    return curl().ok ? curl().multiInit() : nullptr;
}
CURLMcode curl_multi_cleanup(CURLM* multi) {
    return curl().ok ? curl().multiCleanup(multi) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    return curl().ok ? curl().multiAdd(multi, handle) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    return curl().ok ? curl().multiRemove(multi, handle) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return curl().ok ? curl().multiPerform(multi, running) : CURLM_BAD_HANDLE;
}
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    return curl().ok ? curl().multiInfoRead(multi, left) : nullptr;
}

}  // extern "C"
