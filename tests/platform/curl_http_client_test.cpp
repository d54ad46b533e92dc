#include "platform/system/curl_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/loopback_server.h"
#include "platform/test_certificates.h"
#include "support/temporary_folder.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::Identity;
using test::LoopbackServer;
using test::ServerConnection;
using test::TemporaryFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* sslFailure =
    "An SSL error has occurred and a secure connection to the server cannot be made.";
constexpr const char* connectionLost = "The network connection was lost.";
constexpr const char* timedOut = "The request timed out.";

class CurlHttpClientTest : public ::testing::Test {
  protected:
    static CurlHttpClientOptions options(std::chrono::milliseconds idleLimit = 10s) {
        CurlHttpClientOptions result;
        result.userAgent = "Corvane/9.8.7";
        result.connectLimit = 10s;
        result.idleLimit = idleLimit;
        return result;
    }

    static HttpRequest get(const std::string& url) {
        HttpRequest request;
        request.method = "GET";
        request.url = url;
        return request;
    }

    static HttpRequest post(const std::string& url, const std::string& body) {
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = body;
        return request;
    }

    static HttpAnswer askFor(const std::string& url, std::chrono::milliseconds idleLimit = 10s) {
        return CurlHttpClient(options(idleLimit)).sendSynchronousRequest(get(url));
    }

    /// What the client makes of these bytes, followed by the end of the connection.
    static HttpAnswer answerTo(const std::string& bytes, std::chrono::milliseconds idleLimit = 10s) {
        LoopbackServer server([&bytes](ServerConnection& connection) {
            if (connection.readRequest())
                connection.send(bytes);
        });
        return askFor(server.origin() + "/x", idleLimit);
    }

    /// A script that answers every request of a connection with its own body's size.
    static void answerAll(ServerConnection& connection) {
        while (connection.readRequest())
            connection.sendOk("ok");
    }
};

std::string bodyText(const HttpAnswer& answer) {
    return answer.body ? std::string(asText(*answer.body)) : "(no body: " + answer.errorDescription + ")";
}

void expectFailure(const HttpAnswer& answer, const std::string& description) {
    EXPECT_FALSE(answer.body);
    EXPECT_FALSE(answer.response);
    EXPECT_EQ(answer.errorDescription, description);
}

// --- the request on the wire

TEST_F(CurlHttpClientTest, SendsExactlyTheseBytesForAForm) {
    std::promise<std::string> received;
    LoopbackServer server([&received](ServerConnection& connection) {
        received.set_value(connection.readRequest().value_or("nothing"));
        connection.sendOk("");
    });
    const std::string form = "USERNAME=a%2520b&X=%25C3%25A9";
    CurlHttpClient(options()).sendSynchronousRequest(post(server.origin() + "/autoingestion.tft?", form));
    EXPECT_EQ(received.get_future().get(),
              "POST /autoingestion.tft? HTTP/1.1\r\n"
              "Host: localhost:" +
                  std::to_string(server.port()) +
                  "\r\n"
                  "User-Agent: Corvane/9.8.7\r\n"
                  "Accept: */*\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: 29\r\n"
                  "\r\n" +
                  form);
}

TEST_F(CurlHttpClientTest, SendsALargeBodyWithoutAskingFirst) {
    std::promise<std::string> received;
    LoopbackServer server([&received](ServerConnection& connection) {
        received.set_value(connection.readRequest().value_or("nothing"));
        connection.sendOk("");
    });
    std::string body(3'000'000, 'x');
    body[1'500'000] = '\0';
    CurlHttpClient(options()).sendSynchronousRequest(post(server.origin() + "/", body));
    const std::string request = received.get_future().get();
    EXPECT_THAT(request.substr(0, 300), Not(HasSubstr("Expect")));
    EXPECT_TRUE(request.ends_with("\r\n\r\n" + body));
}

TEST_F(CurlHttpClientTest, AddsNoContentTypeOfItsOwnAndKeepsAnEmptyHeader) {
    std::promise<std::string> received;
    LoopbackServer server([&received](ServerConnection& connection) {
        received.set_value(connection.readRequest().value_or("nothing"));
        connection.sendOk("");
    });
    HttpRequest request = post(server.origin() + "/", "abc");
    request.headers = {{"X-Empty", ""}};
    CurlHttpClient(options()).sendSynchronousRequest(request);
    const std::string bytes = received.get_future().get();
    EXPECT_THAT(bytes, Not(HasSubstr("Content-Type")));
    EXPECT_THAT(bytes, HasSubstr("\r\nX-Empty:\r\n"));
}

TEST_F(CurlHttpClientTest, RefusesAHeaderThatWouldBeginAnother) {
    LoopbackServer server(answerAll);
    HttpRequest request = get(server.origin() + "/");
    request.headers = {{"X", "a\r\nEvil: b"}};
    EXPECT_FALSE(CurlHttpClient(options()).sendSynchronousRequest(request).body);
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(CurlHttpClientTest, GivesAProxyNoCredentialsAndReachesThisMachineWithoutIt) {
    std::promise<std::string> received;
    LoopbackServer proxy([&received](ServerConnection& connection) {
        received.set_value(connection.readRequest().value_or("nothing"));
        connection.sendOk("by proxy");
    });
    LoopbackServer server(answerAll);
    setenv("http_proxy", ("http://user:geheim@127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    CurlHttpClient client(options());
    const HttpAnswer elsewhere = client.sendSynchronousRequest(get("http://elsewhere.invalid/"));
    const HttpAnswer here = client.sendSynchronousRequest(get(server.origin() + "/"));
    unsetenv("http_proxy");
    EXPECT_EQ(bodyText(elsewhere), "by proxy");
    EXPECT_EQ(bodyText(here), "ok");
    EXPECT_THAT(received.get_future().get(), Not(HasSubstr("Authorization")));
}

TEST_F(CurlHttpClientTest, AsksTheHostsThatTheEnvironmentExceptsWithoutAProxy) {
    LoopbackServer proxy([](ServerConnection& connection) {
        connection.readRequest();
        connection.sendOk("by proxy");
    });
    setenv("http_proxy", proxy.origin().c_str(), 1);
    const struct {
        const char* exceptions;
        const char* url;
        bool goesByProxy;
    } rows[] = {
        {"", "http://elsewhere.invalid/", true},
        {"other.invalid", "http://elsewhere.invalid/", true},
        {"other.invalid,elsewhere.invalid", "http://elsewhere.invalid/", false},
        {"*", "http://elsewhere.invalid/", false},
    };
    for (const char* variable : {"no_proxy", "NO_PROXY"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(variable) + "=" + row.exceptions);
            setenv(variable, row.exceptions, 1);
            const HttpAnswer answer = askFor(row.url);
            EXPECT_EQ(answer.body.has_value(), row.goesByProxy) << answer.errorDescription;
        }
        unsetenv(variable);
    }
    unsetenv("http_proxy");
}

TEST_F(CurlHttpClientTest, SendsABodyWithEveryMethodButGet) {
    std::promise<std::string> received;
    LoopbackServer server([&received](ServerConnection& connection) {
        received.set_value(connection.readRequest().value_or("nothing"));
        connection.sendOk("");
    });
    HttpRequest request = post(server.origin() + "/x", "body");
    request.method = "PUT";
    CurlHttpClient(options()).sendSynchronousRequest(request);
    const std::string bytes = received.get_future().get();
    EXPECT_THAT(bytes, ::testing::StartsWith("PUT /x HTTP/1.1\r\n"));
    EXPECT_THAT(bytes, ::testing::EndsWith("\r\n\r\nbody"));
}

// --- the answer

TEST_F(CurlHttpClientTest, HandsOnStatusUrlHeadersAndBodyAsReceived) {
    const HttpAnswer answer = answerTo(
        "HTTP/1.1 500 Oh\r\nERRORMSG:  wrong \t\r\ncontent-LENGTH: 3\r\nX: 1\r\nX: 2\r\nEmpty:\r\n\r\nabc");
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(answer.response->statusCode, 500);
    EXPECT_THAT(answer.response->url, ::testing::MatchesRegex("http://localhost:[0-9]+/x"));
    EXPECT_THAT(answer.response->headers,
                ElementsAre(HttpHeader{"ERRORMSG", "wrong"}, HttpHeader{"content-LENGTH", "3"},
                            HttpHeader{"X", "1"}, HttpHeader{"X", "2"}, HttpHeader{"Empty", ""}));
    EXPECT_EQ(answer.response->headerField("X"), "1, 2");
    EXPECT_EQ(bodyText(answer), "abc");
    EXPECT_EQ(answer.errorDescription, "");
}

TEST_F(CurlHttpClientTest, KeepsOnlyTheFinalResponsesHeaders) {
    const HttpAnswer answer = answerTo(
        "HTTP/1.1 100 Continue\r\nERRORMSG: early\r\n\r\nHTTP/1.1 103 Hints\r\nLink: x\r\n\r\n"
        "HTTP/1.1 200 OK\r\nA: b\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3\r\nabc\r\n0\r\nERRORMSG: late\r\n\r\n");
    ASSERT_TRUE(answer.response) << answer.errorDescription;
    EXPECT_THAT(answer.response->headers,
                ElementsAre(HttpHeader{"A", "b"}, HttpHeader{"Transfer-Encoding", "chunked"}));
    EXPECT_EQ(bodyText(answer), "abc");
}

TEST_F(CurlHttpClientTest, TellsAnEmptyBodyFromNone) {
    const HttpAnswer answer = answerTo("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(answer.body);
    EXPECT_TRUE(answer.body->empty());
}

TEST_F(CurlHttpClientTest, UndoesNoContentEncoding) {
    const HttpAnswer answer =
        answerTo("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n\x1f\x8b\x08x");
    EXPECT_EQ(bodyText(answer), "\x1f\x8b\x08x");
}

TEST_F(CurlHttpClientTest, TakesABodyWithoutLengthUpToAnOrderlyEnd) {
    EXPECT_EQ(bodyText(answerTo("HTTP/1.1 200 OK\r\n\r\nall of it")), "all of it");
}

class RedirectTest : public CurlHttpClientTest, public ::testing::WithParamInterface<int> {};

TEST_P(RedirectTest, IsHandedOnAndNotFollowed) {
    LoopbackServer target(answerAll);
    const std::string head = "HTTP/1.1 " + std::to_string(GetParam()) +
                             " Moved\r\nLocation: " + target.origin() + "/\r\nContent-Length: 4\r\n\r\nmove";
    const HttpAnswer answer = answerTo(head);
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(answer.response->statusCode, GetParam());
    EXPECT_EQ(bodyText(answer), "move");
    EXPECT_EQ(target.connectionCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RedirectTest, ::testing::Values(301, 302, 303, 307, 308));

TEST_F(CurlHttpClientTest, FollowsARedirectWhereTheRequestAsksForIt) {
    LoopbackServer target([](ServerConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 200 OK\r\nB: final\r\nContent-Length: 2\r\n\r\nok");
    });
    LoopbackServer server([&target](ServerConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 302 Moved\r\nA: first\r\nLocation: " + target.origin() +
                        "/new\r\nContent-Length: 4\r\n\r\nmove");
    });
    HttpRequest request = get(server.origin() + "/old");
    request.followsRedirects = true;
    const HttpAnswer answer = CurlHttpClient(options()).sendSynchronousRequest(request);
    ASSERT_TRUE(answer.response) << answer.errorDescription;
    EXPECT_EQ(answer.response->url, target.origin() + "/new");
    EXPECT_EQ(answer.response->headerField("B"), "final");
    EXPECT_FALSE(answer.response->headerField("A"));
    EXPECT_EQ(bodyText(answer), "ok");
}

TEST_F(CurlHttpClientTest, GivesUpAfterTenRedirects) {
    std::atomic<int> requests = 0;
    LoopbackServer server([&requests](ServerConnection& connection) {
        while (connection.readRequest()) {
            ++requests;
            connection.send("HTTP/1.1 302 Moved\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
        }
    });
    HttpRequest request = get(server.origin() + "/");
    request.followsRedirects = true;
    expectFailure(CurlHttpClient(options()).sendSynchronousRequest(request), "too many HTTP redirects");
    EXPECT_EQ(requests, 11);
}

TEST_F(CurlHttpClientTest, FollowsNoRedirectToAFile) {
    const TemporaryFolder folder;
    test::writeFile(folder.path() / "secret", "secret");
    LoopbackServer server([&folder](ServerConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 302 Moved\r\nLocation: file://" + (folder.path() / "secret").string() +
                        "\r\nContent-Length: 0\r\n\r\n");
    });
    HttpRequest request = get(server.origin() + "/");
    request.followsRedirects = true;
    expectFailure(CurlHttpClient(options()).sendSynchronousRequest(request), "bad URL");
}

// --- failures

struct CutCase {
    const char* name;
    const char* bytes;
};

std::ostream& operator<<(std::ostream& out, const CutCase& cut) {
    return out << cut.name;
}

class CutAnswerTest : public CurlHttpClientTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutAnswerTest, IsALostConnectionWithoutABody) {
    expectFailure(answerTo(GetParam().bytes), connectionLost);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlace, CutAnswerTest,
    ::testing::Values(
        CutCase{"before the first byte", ""},
        CutCase{"body shorter than announced", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
        CutCase{"within a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc"},
        CutCase{"before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"},
        CutCase{"a chunk without a size",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n"}));

TEST_F(CurlHttpClientTest, FailsWhenTheConnectionIsReset) {
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        connection.reset();
    });
    expectFailure(askFor(server.origin() + "/"), connectionLost);
}

TEST_F(CurlHttpClientTest, FailsWhenABodyWithoutLengthEndsWithAReset) {
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 200 OK\r\n\r\nabc");
        connection.reset();
    });
    expectFailure(askFor(server.origin() + "/"), connectionLost);
}

TEST_F(CurlHttpClientTest, NamesWhatWentWrongBeforeAConnectionStood) {
    int freePort = 0;
    {
        const LoopbackServer server(answerAll);
        freePort = server.port();
    }
    expectFailure(askFor("http://127.0.0.1:" + std::to_string(freePort) + "/"),
                  "Could not connect to the server.");
    // No connection can be made to all machines at once, so nothing leaves this one.
    expectFailure(askFor("http://255.255.255.255/"), "The Internet connection appears to be offline.");
    expectFailure(askFor("http://no-such-host.invalid/"),
                  "A server with the specified hostname could not be found.");
    expectFailure(askFor("http://a b/"), "bad URL");
    expectFailure(askFor("file:///etc/hostname"), "bad URL");
    expectFailure(askFor(""), "bad URL");
}

TEST_F(CurlHttpClientTest, WaitsAMinuteInSilenceAndHalfAMinuteForAConnectionUnlessToldOtherwise) {
    EXPECT_EQ(CurlHttpClientOptions().idleLimit, 60s);
    EXPECT_EQ(CurlHttpClientOptions().connectLimit, 30s);
}

TEST_F(CurlHttpClientTest, EndsARequestAfterTheLongestSilence) {
    const auto start = std::chrono::steady_clock::now();
    LoopbackServer server([](ServerConnection& connection) { connection.waitForEnd(); });
    expectFailure(askFor(server.origin() + "/", 200ms), timedOut);
    const auto duration = std::chrono::steady_clock::now() - start;
    EXPECT_GE(duration, 200ms);
    EXPECT_LT(duration, 5s);
}

TEST_F(CurlHttpClientTest, EndsARequestThatFallsSilentWithinTheBody) {
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        connection.waitForEnd();
    });
    expectFailure(askFor(server.origin() + "/", 200ms), timedOut);
}

TEST_F(CurlHttpClientTest, DoesNotEndARequestThatIsSlowButAlive) {
    // Single bytes, also within header lines, for much longer than the limit.
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        for (const char byte : std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc")) {
            std::this_thread::sleep_for(20ms);
            connection.send({&byte, 1});
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bodyText(askFor(server.origin() + "/", 500ms)), "abc");
    EXPECT_GT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST_F(CurlHttpClientTest, EndsAConnectionThatIsNotMadeInTime) {
    LoopbackServer server([](ServerConnection& connection) { connection.waitForEnd(); });
    CurlHttpClientOptions impatient = options();
    impatient.connectLimit = 200ms;
    CurlHttpClient client(impatient);
    // The other side never says a word of TLS.
    const std::string url = "https://localhost:" + std::to_string(server.port()) + "/";
    expectFailure(client.sendSynchronousRequest(get(url)), timedOut);
}

struct TooLongCase {
    const char* name;
    const char* head;
};

std::ostream& operator<<(std::ostream& out, const TooLongCase& tooLong) {
    return out << tooLong.name;
}

class TooLongBodyTest : public CurlHttpClientTest, public ::testing::WithParamInterface<TooLongCase> {};

TEST_P(TooLongBodyTest, IsAFailure) {
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.send(GetParam().head);
        const std::string chunk = "400\r\n" + std::string(1024, 'x') + "\r\n";
        while (connection.send(chunk)) {
        }
    });
    HttpRequest request = get(server.origin() + "/");
    request.maximumBodySize = 100'000;
    expectFailure(CurlHttpClient(options()).sendSynchronousRequest(request), "The answer is too long.");
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, TooLongBodyTest,
    ::testing::Values(TooLongCase{"announced", "HTTP/1.1 200 OK\r\nContent-Length: 10000000000\r\n\r\n"},
                      TooLongCase{"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
                      TooLongCase{"up to the end", "HTTP/1.1 200 OK\r\n\r\n"}));

TEST_F(CurlHttpClientTest, BoundsWhatAllUnfinishedAnswersTakeTogether) {
    std::atomic<bool> isEndless = true;
    LoopbackServer server([&isEndless](ServerConnection& connection) {
        connection.readRequest();
        if (!isEndless) {
            connection.sendOk(std::string(100'000, 'x'));
            return;
        }
        connection.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string chunk = "400\r\n" + std::string(1024, 'x') + "\r\n";
        while (connection.send(chunk)) {
        }
    });
    CurlHttpClientOptions narrow = options();
    narrow.maximumUnfinishedVolume = 400'000;
    CurlHttpClient client(narrow);
    const auto ask = [&] { return client.sendSynchronousRequest(get(server.origin() + "/")); };
    std::vector<std::future<HttpAnswer>> answers;
    for (int index = 0; index < 4; ++index)
        answers.push_back(std::async(std::launch::async, ask));
    for (std::future<HttpAnswer>& answer : answers)
        expectFailure(answer.get(), "The answer is too long.");
    // What they held is free again.
    isEndless = false;
    EXPECT_EQ(bodyText(ask()).size(), 100'000U);
}

TEST_F(CurlHttpClientTest, TakesABodyOfExactlyTheLongestSize) {
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.sendOk(std::string(100'000, 'x'));
    });
    HttpRequest request = get(server.origin() + "/");
    request.maximumBodySize = 100'000;
    const HttpAnswer answer = CurlHttpClient(options()).sendSynchronousRequest(request);
    ASSERT_TRUE(answer.body);
    EXPECT_EQ(answer.body->size(), 100'000U);
}

struct EndlessHead {
    const char* name;
    const char* start;
    const char* part;
};

std::ostream& operator<<(std::ostream& out, const EndlessHead& head) {
    return out << head.name;
}

class EndlessHeadTest : public CurlHttpClientTest, public ::testing::WithParamInterface<EndlessHead> {};

TEST_P(EndlessHeadTest, IsAFailure) {
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.send(GetParam().start);
        while (connection.send(GetParam().part)) {
        }
    });
    const HttpAnswer answer = askFor(server.origin() + "/");
    EXPECT_FALSE(answer.body);
    EXPECT_NE(answer.errorDescription, "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, EndlessHeadTest,
    ::testing::Values(
        EndlessHead{"many lines", "HTTP/1.1 200 OK\r\n", "X: yyyyyyyyyyyyyyyyyyyyyyyyyyyyy\r\n"},
        EndlessHead{"one line", "HTTP/1.1 200 OK\r\nX: ", "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"},
        EndlessHead{"many responses", "", "HTTP/1.1 100 Continue\r\n\r\n"},
        EndlessHead{"many lines behind the body",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n",
                    "X: yyyyyyyyyyyyyyyyyyyyyyyyyyyyy\r\n"}));

// --- TLS

class TlsTest : public CurlHttpClientTest {
  protected:
    TlsTest() { test::writeFile(caFile(), authority_.pem()); }

    std::string caFile() const { return (folder_.path() / "ca.pem").string(); }

    CurlHttpClientOptions trusting() const {
        CurlHttpClientOptions result = options();
        result.caFile = caFile();
        return result;
    }

    /// Sends a form to a server of that identity, which must never see a byte of it.
    void expectRefused(const Identity& identity, int maximumVersion = 0) const {
        LoopbackServer server(answerAll, LoopbackServer::Tls{&identity, maximumVersion});
        CurlHttpClient client(trusting());
        expectFailure(client.sendSynchronousRequest(post(server.origin() + "/", "PASSWORD=x")), sslFailure);
        EXPECT_EQ(server.connectionCount(), 1U);
        EXPECT_EQ(server.receivedBytes(), 0U);
    }

    const Identity authority_ = test::makeAuthority("Test authority");
    const TemporaryFolder folder_;
};

TEST_F(TlsTest, TakesACertificateOfTheTrustedAuthority) {
    const Identity identity = test::makeServerIdentity(&authority_);
    LoopbackServer server(answerAll, LoopbackServer::Tls{&identity});
    EXPECT_EQ(bodyText(CurlHttpClient(trusting()).sendSynchronousRequest(get(server.origin() + "/"))), "ok");
}

TEST_F(TlsTest, RefusesASelfSignedCertificate) {
    expectRefused(test::makeServerIdentity(nullptr));
}

TEST_F(TlsTest, RefusesACertificateOfAnotherAuthority) {
    const Identity other = test::makeAuthority("Other authority");
    expectRefused(test::makeServerIdentity(&other));
}

TEST_F(TlsTest, RefusesACertificateForAnotherHost) {
    expectRefused(test::makeServerIdentity(&authority_, {.dnsNames = {"example.org"}, .addresses = {}}));
}

TEST_F(TlsTest, RefusesAnExpiredCertificate) {
    expectRefused(test::makeServerIdentity(
        &authority_, {.validFrom = std::chrono::hours(-48), .validTo = std::chrono::hours(-24)}));
}

TEST_F(TlsTest, RefusesAnOldVersionOfTheProtocol) {
    expectRefused(test::makeServerIdentity(&authority_), TLS1_1_VERSION);
}

TEST_F(TlsTest, FailsWithoutTheFileOfTrustedCertificates) {
    const Identity identity = test::makeServerIdentity(&authority_);
    LoopbackServer server(answerAll, LoopbackServer::Tls{&identity});
    CurlHttpClientOptions misled = trusting();
    misled.caFile = (folder_.path() / "missing.pem").string();
    expectFailure(CurlHttpClient(misled).sendSynchronousRequest(get(server.origin() + "/")), sslFailure);
    EXPECT_EQ(server.receivedBytes(), 0U);
}

TEST_F(TlsTest, TakesUpATlsSessionOnANewConnection) {
    const Identity identity = test::makeServerIdentity(&authority_);
    LoopbackServer server(
        [](ServerConnection& connection) {
            connection.readRequest();
            connection.send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok");
        },
        LoopbackServer::Tls{&identity});
    CurlHttpClient client(trusting());
    client.sendSynchronousRequest(get(server.origin() + "/"));
    client.sendSynchronousRequest(get(server.origin() + "/"));
    EXPECT_EQ(server.connectionCount(), 2U);
    EXPECT_EQ(server.resumedCount(), 1U);
}

TEST_F(TlsTest, AsksAgainWithTheSameBytesWhenAKeptConnectionHasDied) {
    const Identity identity = test::makeServerIdentity(&authority_);
    std::mutex mutex;
    std::vector<std::string> requests;
    LoopbackServer server(
        [&](ServerConnection& connection) {
            // Answers once, and closes when the next request is there.
            const auto request = connection.readRequest();
            {
                const std::lock_guard lock(mutex);
                requests.push_back(request.value_or(""));
            }
            connection.sendOk("ok");
            connection.readRequest();
        },
        LoopbackServer::Tls{&identity});
    CurlHttpClient client(trusting());
    const HttpRequest request = post(server.origin() + "/autoingestion.tft?", "PASSWORD=x");
    EXPECT_EQ(bodyText(client.sendSynchronousRequest(request)), "ok");
    EXPECT_EQ(bodyText(client.sendSynchronousRequest(request)), "ok");
    EXPECT_EQ(server.connectionCount(), 2U);
    const std::lock_guard lock(mutex);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_THAT(requests.front(), ::testing::StartsWith("POST /autoingestion.tft? HTTP/1.1\r\n"));
    EXPECT_EQ(requests.back(), requests.front());
}

TEST_F(TlsTest, UsesOneConnectionForEachOfFourParallelJobs) {
    const Identity identity = test::makeServerIdentity(&authority_);
    // The first answers wait for one another, so that four requests are open at once.
    std::atomic<int> connections = 0;
    LoopbackServer server(
        [&connections](ServerConnection& connection) {
            ++connections;
            connections.notify_all();
            while (const auto request = connection.readRequest()) {
                for (int count = connections; count < 4; count = connections)
                    connections.wait(count);
                connection.sendOk(request->substr(request->find("\r\n\r\n") + 4));
            }
        },
        LoopbackServer::Tls{&identity});
    CurlHttpClient client(trusting());
    std::atomic<int> rightAnswers = 0;
    std::vector<std::thread> jobs;
    for (int job = 0; job < 4; ++job) {
        jobs.emplace_back([&, job] {
            for (int number = 0; number < 50; ++number) {
                const std::string form = "JOB=" + std::to_string(job) + "&N=" + std::to_string(number);
                if (bodyText(client.sendSynchronousRequest(post(server.origin() + "/", form))) == form)
                    ++rightAnswers;
            }
        });
    }
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(rightAnswers, 200);
    EXPECT_EQ(server.connectionCount(), 4U);
}

// --- keeping and ending

TEST_F(CurlHttpClientTest, AsksAgainWhenAKeptConnectionHasDied) {
    LoopbackServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.sendOk("ok");
    });
    CurlHttpClient client(options());
    EXPECT_EQ(bodyText(client.sendSynchronousRequest(get(server.origin() + "/"))), "ok");
    EXPECT_EQ(bodyText(client.sendSynchronousRequest(get(server.origin() + "/"))), "ok");
    EXPECT_EQ(server.connectionCount(), 2U);
}

TEST_F(CurlHttpClientTest, KeepsNothingOfARequestForTheNext) {
    LoopbackServer server([](ServerConnection& connection) {
        while (const auto request = connection.readRequest())
            connection.sendOk(*request);
    });
    CurlHttpClient client(options());
    HttpRequest first = post(server.origin() + "/a", "secret");
    first.headers.push_back({"X-Secret", "secret"});
    client.sendSynchronousRequest(first);
    EXPECT_THAT(bodyText(client.sendSynchronousRequest(get(server.origin() + "/b"))),
                ::testing::AllOf(::testing::StartsWith("GET /b HTTP/1.1\r\n"), Not(HasSubstr("secret")),
                                 Not(HasSubstr("Content-"))));
    EXPECT_EQ(server.connectionCount(), 1U);
}

TEST_F(CurlHttpClientTest, SendsNoCookieBack) {
    std::atomic<bool> hasCookie = false;
    LoopbackServer server([&hasCookie](ServerConnection& connection) {
        while (const auto request = connection.readRequest()) {
            if (request->find("Cookie") != std::string::npos)
                hasCookie = true;
            connection.send("HTTP/1.1 200 OK\r\nSet-Cookie: a=b\r\nContent-Length: 0\r\n\r\n");
        }
    });
    CurlHttpClient client(options());
    client.sendSynchronousRequest(get(server.origin() + "/"));
    client.sendSynchronousRequest(get(server.origin() + "/"));
    EXPECT_FALSE(hasCookie);
}

TEST_F(CurlHttpClientTest, EndsAllRequestsAtOnceWhenStopped) {
    constexpr int requestCount = 8;
    std::atomic<int> openRequests = 0;
    LoopbackServer server([&openRequests](ServerConnection& connection) {
        connection.readRequest();
        ++openRequests;
        openRequests.notify_all();
        connection.waitForEnd();
    });
    CurlHttpClient client(options(60s));
    std::vector<std::future<HttpAnswer>> answers;
    for (int number = 0; number < requestCount; ++number) {
        answers.push_back(std::async(std::launch::async, [&client, &server] {
            return client.sendSynchronousRequest(get(server.origin() + "/"));
        }));
    }
    for (int open = openRequests; open < requestCount; open = openRequests)
        openRequests.wait(open);
    const auto start = std::chrono::steady_clock::now();
    client.stop();
    for (std::future<HttpAnswer>& answer : answers)
        expectFailure(answer.get(), "cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(CurlHttpClientTest, SendsNothingOnceStopped) {
    LoopbackServer server(answerAll);
    CurlHttpClient client(options());
    client.stop();
    const HttpAnswer late = client.sendSynchronousRequest(get(server.origin() + "/"));
    expectFailure(late, "cancelled");
    EXPECT_TRUE(late.isCancelled);
    EXPECT_EQ(server.connectionCount(), 0U);
}

}  // namespace
}  // namespace corvane
