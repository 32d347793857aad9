// Packets that are damaged or hostile: refused cleanly, without touching
// the network or the file system, and without changing the holder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "pdf/document/xmp.h"
#include "base/limits.h"

namespace quarvel::pdf {
namespace {

// These are string literals, not constants, so that the compiler can join them with the literals
// beside them.
#define NS_X "xmlns:x=\"adobe:ns:meta/\""
#define NS_RDF "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
#define NS_DC "xmlns:dc=\"http://purl.org/dc/elements/1.1/\""

// Both arguments go in unescaped: the prolog can carry a DOCTYPE before the root, and the title
// can carry entity references, CDATA or broken bytes to the parser.
std::string Packet(const std::string& prolog, const std::string& title) {
  return prolog +
         "<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF "><rdf:Description " NS_DC
         "><dc:title><rdf:Alt><rdf:li>" +
         title + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>";
}

// Opening and closing tags are gathered in a loop, so a depth of a million costs no stack here.
// Depth 2 gives <a><a></a></a>.
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<a>";
    close += "</a>";
  }
  return open + close;
}

// Packet with the element nesting given in total (x:xmpmeta is level 1).
std::string PacketOfDepth(int depth) {
  // The two outer elements take two levels, so the depth must be at least 2. A depth of 10 puts
  // eight nested elements inside rdf:RDF.
  return "<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF ">" + Nested(depth - 2) + "</rdf:RDF></x:xmpmeta>";
}

// A TCP listener on the loopback interface that tells whether anything
// connected to it.
class Listener {
 public:
  Listener() {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // The port in addr is still zero, which lets the system choose a free one; getsockname then
    // reads it back. On any failure FPort stays 0, and the destructor still closes an open socket.
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(FSocket, 4) != 0 ||
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
      return;
    }
    FPort = ntohs(addr.sin_port);
  }
  ~Listener() {
    if (FSocket >= 0) close(FSocket);
  }
  int Port() const { return FPort; }
  bool Contacted() const {
    pollfd fd{FSocket, POLLIN, 0};
    // A connection waiting in the backlog makes the socket readable, so no accept is needed. The
    // zero timeout makes the call return at once.
    return poll(&fd, 1, 0) > 0;
  }

 private:
  int FSocket = -1;
  int FPort = 0;
};

TEST(XMPHostile, RefusedPacketsLeaveTheHolderAsItWas) {
  Listener listener;
  // Without a listening port, a silent listener would prove nothing.
  ASSERT_NE(listener.Port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port());

  std::string laughs = "<!DOCTYPE x:xmpmeta [<!ENTITY l0 \"ha\">";
  // Each entity refers ten times to the one before it: l1 stands for 10 copies of ha, l2 for 100,
  // and l29 for 10 to the power of 29.
  for (int i = 1; i < 30; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]>";
  const std::string deep = PacketOfDepth(limits::kMaxXmpDepth + 1);
  // The title alone fills the size limit, so the markup around it takes the packet over.
  const std::string huge = Packet("", std::string(limits::kMaxXmpPacketSize, 'a'));

  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"empty", ""},
      {"not XML", "%PDF-1.4 this is no packet"},
      {"truncated", Packet("", "T").substr(0, 120)},
      {"mismatched end tag", "<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF "></x:xmpmeta></rdf:RDF>"},
      {"invalid UTF-8", Packet("", "\xC3\x28\xFF")},
      {"trailing garbage", Packet("", "T") + "<more/>"},
      {"undeclared entity", Packet("", "&nothing;")},
      {"not XMP", "<html><body>title</body></html>"},
      {"external entity",
       Packet("<!DOCTYPE x:xmpmeta [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>", "&e;")},
      {"network entity",
       Packet("<!DOCTYPE x:xmpmeta [<!ENTITY e SYSTEM \"" + url + "/e\">]>", "&e;")},
      {"network DTD", Packet("<!DOCTYPE x:xmpmeta SYSTEM \"" + url + "/x.dtd\">", "T")},
      {"network parameter entity",
       Packet("<!DOCTYPE x:xmpmeta [<!ENTITY % p SYSTEM \"" + url + "/p.dtd\"> %p;]>", "T")},
      {"billion laughs", Packet(laughs, "&l29;")},
      {"nested past the limit", deep},
      {"nested a million deep", PacketOfDepth(1000000)},
      {"larger than the limit", huge},
  };

  // One holder goes through all cases, so a change left by one refused packet would also show in
  // those that follow.
  TMarrickPDFLibraryXMP holder;
  holder.SetTitle(u"Before");
  const TBytes before = holder.SaveToString();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The steady clock ignores changes to the system time. The bound catches input that is refused
    // only after it has been expanded or walked at length.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(holder.LoadFromString(c.source));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(holder.GetTitle(), u"Before");
    EXPECT_EQ(holder.SaveToString(), before);
  }
  EXPECT_FALSE(listener.Contacted());

  // The holder still works after all of it.
  holder.SetTitle(u"After");
  EXPECT_NE(holder.SaveToString().find("After"), TBytes::npos);
}

TEST(XMPHostile, NestingUpToTheLimitIsRead) {
  TMarrickPDFLibraryXMP holder;
  // Tests both sides of the boundary: a packet exactly at the limit loads, and one level more is
  // refused.
  EXPECT_TRUE(holder.LoadFromString(PacketOfDepth(limits::kMaxXmpDepth)));
  EXPECT_FALSE(holder.LoadFromString(PacketOfDepth(limits::kMaxXmpDepth + 1)));
}

TEST(XMPHostile, CharacterReferencesAndCDataAreText) {
  TMarrickPDFLibraryXMP holder;
  // Predefined entities and numeric references are still resolved, and markup inside CDATA stays
  // literal, so the title contains angle brackets rather than elements.
  ASSERT_TRUE(holder.LoadFromString(Packet("", "&lt;a&gt; &#x263A; <![CDATA[<b>]]>")));
  EXPECT_EQ(holder.GetTitle(), u"<a> \u263A <b>");
}

}  // namespace
}  // namespace quarvel::pdf
