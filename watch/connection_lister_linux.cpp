// Linux: the kernel's inet_diag netlink dump, filtered to established sockets
// in the kernel (what `ss` does); /proc/net/tcp{,6} where netlink is refused.
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "watch/address_text.h"
#include "watch/connection_lister.h"
#include "watch/proc_net_tcp.h"

namespace orv {

namespace {

// Lists established TCP sockets through one NETLINK_SOCK_DIAG socket kept for
// the run. After a failed dump the socket is closed and opened afresh on the
// next call, so no leftover of a broken dump is read as part of a new one.
//
// Note: one dump for both families through the older TCPDIAG_GETSOCK request,
// which asks for no family and so has the kernel walk its connection table once;
// SOCK_DIAG_BY_FAMILY needs a family, and each such dump walks the whole table
// again (milliseconds per walk on a large machine, even with nothing to report).
// The one answer mixes the families in table order: IPv4 entries are visited as
// they come and IPv6 ones kept until the end, so IPv4 still comes first, each
// family in the kernel's order.
class NetlinkLister final : public ConnectionLister {
 public:
  ~NetlinkLister() override { close_socket(); }

  bool list(const ConnectionVisitor& visit) override {
    if (fd_ < 0 && !open_socket()) return false;
    later_.clear();
    if (dump(visit)) {
      AddressText address;
      for (const Remote& r : later_) visit_remote(r, ipv6_text(r.address, address), visit);
      return true;
    }
    close_socket();
    return false;
  }

 private:
  // The kernel sends a dump in datagrams of at most 32 KiB; twice that leaves
  // room should a kernel send larger ones (a truncated datagram fails the dump).
  static constexpr std::size_t BUFFER_BYTES = 64 * 1024;

  // An IPv6 entry held back until the IPv4 ones are all visited.
  struct Remote {
    unsigned char address[16];
    int port;
    bool established;
    SocketHolder holder;
  };

  bool open_socket() {
    fd_ = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    return fd_ >= 0;
  }

  void close_socket() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  bool send_request() {
    struct {
      nlmsghdr nlh;
      inet_diag_req req;
    } msg;
    std::memset(&msg, 0, sizeof msg);
    msg.nlh.nlmsg_len = sizeof msg;
    msg.nlh.nlmsg_type = TCPDIAG_GETSOCK;
    msg.nlh.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    msg.nlh.nlmsg_seq = ++seq_;
    msg.req.idiag_states = 1u << TCP_ESTABLISHED;
    msg.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    msg.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
      ssize_t n =
          sendto(fd_, &msg, sizeof msg, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
      if (n == static_cast<ssize_t>(sizeof msg)) return true;
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
  }

  // Reads the dump to its end: visits IPv4 sockets, keeps IPv6 ones in later_.
  bool dump(const ConnectionVisitor& visit) {
    if (!send_request()) return false;
    buffer_.resize(BUFFER_BYTES);
    AddressText address;
    for (;;) {
      iovec iov{buffer_.data(), buffer_.size()};
      msghdr mh{};
      mh.msg_iov = &iov;
      mh.msg_iovlen = 1;
      ssize_t n = recvmsg(fd_, &mh, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || (mh.msg_flags & MSG_TRUNC)) return false;

      const char* p = buffer_.data();
      std::size_t left = static_cast<std::size_t>(n);
      while (left >= sizeof(nlmsghdr)) {
        const auto* h = reinterpret_cast<const nlmsghdr*>(p);
        if (h->nlmsg_len < sizeof(nlmsghdr) || h->nlmsg_len > left) return false;
        const std::size_t step = NLMSG_ALIGN(h->nlmsg_len);
        if (h->nlmsg_seq == seq_) {
          if (h->nlmsg_type == NLMSG_DONE) return true;
          if (h->nlmsg_type == NLMSG_ERROR) return false;
          if (h->nlmsg_type == TCPDIAG_GETSOCK &&
              h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            take_socket(*static_cast<const inet_diag_msg*>(NLMSG_DATA(h)), address, visit);
          }
        }
        if (step >= left) break;
        p += step;
        left -= step;
      }
    }
  }

  void take_socket(const inet_diag_msg& m, AddressText& address, const ConnectionVisitor& visit) {
    Remote r;
    std::memcpy(r.address, m.id.idiag_dst, sizeof r.address);
    r.port = ntohs(m.id.idiag_dport);
    r.established = m.idiag_state == TCP_ESTABLISHED;
    r.holder.inode = m.idiag_inode;
    r.holder.uid = m.idiag_uid;
    if (m.idiag_family == AF_INET)
      visit_remote(r, ipv4_text(r.address, address), visit);
    else if (m.idiag_family == AF_INET6)
      later_.push_back(r);
  }

  static void visit_remote(const Remote& r, std::string_view text, const ConnectionVisitor& visit) {
    if (text.empty()) return;
    ConnectionEntry entry;
    entry.address = text;
    entry.established = r.established;
    entry.has_remote = true;
    entry.port = r.port;
    entry.holder = r.holder;
    visit(entry);
  }

  int fd_ = -1;
  uint32_t seq_ = 0;
  std::vector<char> buffer_;
  std::vector<Remote> later_;  // kept for the run, so a steady table allocates nothing
};

}  // namespace

std::unique_ptr<ConnectionLister> make_connection_lister() {
  // One full listing settles whether netlink answers here: some sandboxes let
  // the socket open but refuse the request.
  const ConnectionVisitor ignore = [](const ConnectionEntry&) {};
  auto netlink = std::make_unique<NetlinkLister>();
  if (netlink->list(ignore)) return netlink;
  auto proc = make_proc_net_tcp_lister();
  if (proc->list(ignore)) return proc;
  return nullptr;
}

}  // namespace orv
