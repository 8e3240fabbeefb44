/*
 * Loads the system's OpenSSL at run time and puts a forwarding function behind each OpenSSL name
 * in the table below, so code written against the ordinary headers links without libssl. The table
 * is expanded twice: once in LoadOpenSsl to check that the library has each name, and once at the
 * end to define the forwarders. Both work on the one handle that Opened keeps for the life of the
 * process. LoadOpenSsl has to return true before any TLS code runs, because a forwarder that finds
 * no function behind it ends the process.
 */
#include "engine/web/OpenSsl.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>

// Every OpenSSL function that the client and Asio's TLS stream call: its return type, name,
// parameters and the arguments to pass them on. A function missing here is a link error, not a
// surprise at run time, because nothing else provides OpenSSL's names to the game.
// clang-format off
#define TALLOWEN_OPENSSL_FUNCTIONS(X)                                                                        \
    X(long, BIO_ctrl, (BIO* b, int cmd, long larg, void* parg), (b, cmd, larg, parg))                        \
    X(size_t, BIO_ctrl_pending, (BIO* b), (b))                                                               \
    X(int, BIO_free, (BIO* a), (a))                                                                          \
    X(int, BIO_new_bio_pair, (BIO** b1, size_t w1, BIO** b2, size_t w2), (b1, w1, b2, w2))                   \
    X(int, BIO_read, (BIO* b, void* data, int len), (b, data, len))                                          \
    X(int, BIO_write, (BIO* b, const void* data, int len), (b, data, len))                                   \
    X(void, CRYPTO_free, (void* p, const char* file, int line), (p, file, line))                             \
    X(void, ERR_clear_error, (void), ())                                                                     \
    X(unsigned long, ERR_get_error, (void), ())                                                              \
    X(const char*, ERR_lib_error_string, (unsigned long e), (e))                                             \
    X(const char*, ERR_reason_error_string, (unsigned long e), (e))                                          \
    X(long, SSL_CTX_ctrl, (SSL_CTX* c, int cmd, long larg, void* parg), (c, cmd, larg, parg))                \
    X(void, SSL_CTX_free, (SSL_CTX* c), (c))                                                                 \
    X(void*, SSL_CTX_get_default_passwd_cb_userdata, (SSL_CTX* c), (c))                                      \
    X(void*, SSL_CTX_get_ex_data, (const SSL_CTX* c, int i), (c, i))                                         \
    X(SSL_CTX*, SSL_CTX_new, (const SSL_METHOD* m), (m))                                                     \
    X(void, SSL_CTX_set_default_passwd_cb_userdata, (SSL_CTX* c, void* u), (c, u))                           \
    X(int, SSL_CTX_set_default_verify_paths, (SSL_CTX* c), (c))                                              \
    X(int, SSL_CTX_set_ex_data, (SSL_CTX* c, int i, void* d), (c, i, d))                                     \
    X(uint64_t, SSL_CTX_set_options, (SSL_CTX* c, uint64_t o), (c, o))                                       \
    X(int, SSL_accept, (SSL* s), (s))                                                                        \
    X(int, SSL_connect, (SSL* s), (s))                                                                       \
    X(long, SSL_ctrl, (SSL* s, int cmd, long larg, void* parg), (s, cmd, larg, parg))                        \
    X(void, SSL_free, (SSL* s), (s))                                                                         \
    X(int, SSL_get_error, (const SSL* s, int r), (s, r))                                                     \
    X(void*, SSL_get_ex_data, (const SSL* s, int i), (s, i))                                                 \
    X(int, SSL_get_ex_data_X509_STORE_CTX_idx, (void), ())                                                   \
    X(int, SSL_get_shutdown, (const SSL* s), (s))                                                            \
    X(SSL_verify_cb, SSL_get_verify_callback, (const SSL* s), (s))                                           \
    X(int, SSL_get_verify_mode, (const SSL* s), (s))                                                         \
    X(long, SSL_get_verify_result, (const SSL* s), (s))                                                      \
    X(SSL*, SSL_new, (SSL_CTX* c), (c))                                                                      \
    X(int, SSL_read, (SSL* s, void* buf, int n), (s, buf, n))                                                \
    X(void, SSL_set_bio, (SSL* s, BIO* r, BIO* w), (s, r, w))                                                \
    X(int, SSL_set_ex_data, (SSL* s, int i, void* d), (s, i, d))                                             \
    X(void, SSL_set_verify, (SSL* s, int mode, SSL_verify_cb cb), (s, mode, cb))                             \
    X(int, SSL_write, (SSL* s, const void* buf, int n), (s, buf, n))                                         \
    X(const SSL_METHOD*, TLS_client_method, (void), ())                                                      \
    X(const SSL_METHOD*, TLS_method, (void), ())                                                             \
    X(const SSL_METHOD*, TLS_server_method, (void), ())                                                      \
    X(X509*, X509_STORE_CTX_get_current_cert, (const X509_STORE_CTX* c), (c))                                \
    X(int, X509_STORE_CTX_get_error_depth, (const X509_STORE_CTX* c), (c))                                   \
    X(void*, X509_STORE_CTX_get_ex_data, (const X509_STORE_CTX* c, int i), (c, i))                           \
    X(int, X509_check_host, (X509* x, const char* h, size_t n, unsigned int f, char** p), (x, h, n, f, p))   \
    X(int, X509_check_ip_asc, (X509* x, const char* ip, unsigned int f), (x, ip, f))                         \
    X(const char*, X509_verify_cert_error_string, (long n), (n))
// clang-format on

namespace engine {

namespace {

// Either handle is set and error is empty, or handle is null and error says why. Nothing closes
// the handle, so function pointers taken from it stay valid until the process ends.
struct Library {
    void* handle = nullptr;
    std::string error;
};

// Opens the library on the first call and returns that same result afterwards, a failure included.
// The initialisation of a local static runs once even when several threads arrive together; the
// others wait for it.
const Library& Opened() {
    static const Library library = [] {
        Library l;
        // The library the game was built against, by its run-time name (the bare libssl.so comes
        // only with the development files); libcrypto comes with it.
        std::string name = fmt::format("libssl.so.{}", OPENSSL_VERSION_MAJOR);
        // With major version 3 the name is libssl.so.3. RTLD_NOW resolves the library's functions
        // here, so a broken installation fails at this call and not in the middle of a handshake.
        // RTLD_LOCAL keeps its names out of the global scope; a lookup through the handle still
        // finds them, and those of libcrypto too, since dlsym also searches a handle's
        // dependencies.
        l.handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            // dlerror hands out its message once and may return null, so it is read a single time
            // and checked before it is formatted.
            const char* why = dlerror();
            l.error = fmt::format("{} cannot be loaded: {}", name, why ? why : "not found");
        }
        return l;
    }();
    return library;
}

// Finds one function for a forwarder and never returns null. Forwarders have many different return
// types and no common way to report a missing library, hence the abort.
void* Symbol(const char* name) {
    void* handle = Opened().handle;
    // A null handle must not reach dlsym: on Linux it stands for the default search scope, which
    // is not an error and could lead to the game's own forwarders.
    void* p = handle ? dlsym(handle, name) : nullptr;
    if (!p) {  // only reachable by TLS code that skipped LoadOpenSsl
        std::fprintf(stderr, "OpenSSL's %s is not available\n", name);
        std::abort();
    }
    return p;
}

}  // namespace

// Returns true when the library is open and has every function in the table. The check runs once
// and its outcome is kept, so a later call after a failure gives the same reason without trying
// again. `why` may be null and is left untouched on success.
bool LoadOpenSsl(std::string* why) {
    static const std::string error = [] {
        const Library& l = Opened();
        if (!l.handle) return l.error;
// For SSL_read this becomes a dlsym of "SSL_read" that returns from the lambda when nothing is
// found, so the reason names the first missing function in table order. Only the name is used, but
// the macro has to accept all four columns of a row.
#define TALLOWEN_OPENSSL_CHECK(ret, name, params, args) \
    if (!dlsym(l.handle, #name)) return std::string("the installed OpenSSL is too old (it has no " #name ")");
        TALLOWEN_OPENSSL_FUNCTIONS(TALLOWEN_OPENSSL_CHECK)
#undef TALLOWEN_OPENSSL_CHECK
        return std::string();
    }();
    if (!error.empty() && why) *why = error;
    return error.empty();
}

}  // namespace engine

// For SSL_read this defines a global C function that looks up the real one on its first call,
// keeps the pointer in a static and passes on (s, buf, n). The pointer's type comes from OpenSSL's
// own declaration through decltype, and a row that disagrees with the header does not compile.
// Returning the call's result is also valid for the void functions.
#define TALLOWEN_OPENSSL_FORWARD(ret, name, params, args)                                    \
    extern "C" ret name params {                                                             \
        static const auto real = reinterpret_cast<decltype(&::name)>(engine::Symbol(#name)); \
        return real args;                                                                    \
    }
// One definition per row, outside namespace engine so that each is the very function the OpenSSL
// headers declare. A new row gets its forwarder here and its check in LoadOpenSsl together; a
// repeated row would be a redefinition.
TALLOWEN_OPENSSL_FUNCTIONS(TALLOWEN_OPENSSL_FORWARD)
#undef TALLOWEN_OPENSSL_FORWARD
