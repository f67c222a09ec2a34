// netimpair: UDP impairment relay for tests.
//
// Listens on 127.0.0.1:<listen> (the client side; --listen-address names another loopback
// address, so a relay can stand where a host's own address is expected) and relays to <target>
// (the server side).
// The first address that sends to the listen port is the client; replies from the target go back
// to it. Each direction ("up" client->target, "down" target->client) applies, in this order:
// timed outages, random loss, byte corruption, duplication, delay plus jitter, reordering (an
// extra hold that lets later datagrams pass) and a rate limit. Options without a direction
// suffix set both directions. Runs are repeatable for a given --seed. At exit (SIGINT/SIGTERM,
// or after --duration seconds) it prints what it did.
//
// Only loopback targets are accepted, unless the relay runs inside a network namespace other
// than the one of process 1 (a test's own namespace).
//
// Exit status: 0 after a run, 1 for arguments that cannot be used, 2 when the relay cannot run
// (its port cannot be bound). --help prints the options, --version the version.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

struct Impairment
{
    double loss = 0, dup = 0, corrupt = 0, reorder = 0;
    double delayMs = 0, jitterMs = 0, reorderMs = 10;
    double rateBytesPerSec = 0;
};

struct Outage
{
    double startMs, lenMs;
};

struct Stats
{
    unsigned long received = 0, forwarded = 0, lost = 0, outage = 0, duplicated = 0, corrupted = 0, reordered = 0;
    unsigned long long bytesReceived = 0; // UDP payload bytes the sender put on the wire
};

struct Pending
{
    double due;
    unsigned long seq;
    int dir;
    std::vector<unsigned char> bytes;
    bool operator>(const Pending &o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

volatile sig_atomic_t g_bStop = 0;
void OnSignal(int) { g_bStop = 1; }

double NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

bool InOwnNamespace()
{
    struct stat a, b;
    if (stat("/proc/self/ns/net", &a) != 0 || stat("/proc/1/ns/net", &b) != 0)
        return false;
    return a.st_ino != b.st_ino;
}

bool ParseTarget(const char *psz, sockaddr_in *pOut)
{
    std::string s(psz);
    size_t colon = s.rfind(':');
    if (colon == std::string::npos)
        return false;
    memset(pOut, 0, sizeof(*pOut));
    pOut->sin_family = AF_INET;
    pOut->sin_port = htons((unsigned short)atoi(s.c_str() + colon + 1));
    return inet_pton(AF_INET, s.substr(0, colon).c_str(), &pOut->sin_addr) == 1 && pOut->sin_port != 0;
}

// Exit status for arguments that cannot be used, and for a relay that cannot run.
constexpr int k_nExitBadArguments = 1;
constexpr int k_nExitFailed = 2;

// The usage text, to standard error after a usage error or to standard output for --help.
void Usage(FILE *pOut = stderr)
{
    fprintf(pOut,
            "usage: netimpair --listen PORT --target A.B.C.D:PORT [options]\n"
            "  --listen-address A  the loopback address to listen on (default 127.0.0.1)\n"
            "  --seed N            random seed (default 1)\n"
            "  --duration S        stop after S seconds\n"
            "  --loss P            drop probability 0..1\n"
            "  --delay MS          fixed delay\n"
            "  --jitter MS         uniform extra delay 0..MS\n"
            "  --reorder P         probability of holding a datagram back by --reorder-gap MS (default 10)\n"
            "  --dup P             duplication probability\n"
            "  --corrupt P         probability of flipping one byte\n"
            "  --rate BYTES/S      rate limit\n"
            "  --outage START:LEN  drop everything from START ms after start for LEN ms (repeatable)\n"
            "Append -up or -down to an impairment option for one direction only.\n"
            "Exit status: 0 after a run; 1 arguments that cannot be used; 2 a relay that cannot run.\n");
}

} // namespace

int main(int argc, char **argv)
{
    int nListen = 0;
    in_addr listenAddress{htonl(INADDR_LOOPBACK)};
    bool bListenAddress = false;
    sockaddr_in target{};
    bool bTarget = false;
    unsigned long nSeed = 1;
    double flDuration = 0;
    Impairment imp[2];
    std::vector<Outage> outages;

    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) {
            Usage(stdout);
            return 0;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("netimpair %s\n", KL_VERSION_TEXT);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (i + 1 >= argc) {
            Usage();
            return k_nExitBadArguments;
        }
        const char *val = argv[++i];
        int dirs[2] = {1, 1};
        if (opt.size() > 3 && opt.compare(opt.size() - 3, 3, "-up") == 0) {
            opt.resize(opt.size() - 3);
            dirs[1] = 0;
        } else if (opt.size() > 5 && opt.compare(opt.size() - 5, 5, "-down") == 0) {
            opt.resize(opt.size() - 5);
            dirs[0] = 0;
        }
        double v = atof(val);
        bool bKnown = true;
        for (int d = 0; d < 2; ++d) {
            if (!dirs[d])
                continue;
            if (opt == "--loss") imp[d].loss = v;
            else if (opt == "--delay") imp[d].delayMs = v;
            else if (opt == "--jitter") imp[d].jitterMs = v;
            else if (opt == "--reorder") imp[d].reorder = v;
            else if (opt == "--reorder-gap") imp[d].reorderMs = v;
            else if (opt == "--dup") imp[d].dup = v;
            else if (opt == "--corrupt") imp[d].corrupt = v;
            else if (opt == "--rate") imp[d].rateBytesPerSec = v;
            else bKnown = false;
        }
        if (bKnown)
            continue;
        if (opt == "--listen") nListen = atoi(val);
        else if (opt == "--listen-address") {
            if (inet_pton(AF_INET, val, &listenAddress) != 1 || (ntohl(listenAddress.s_addr) >> 24) != 127) {
                fprintf(stderr, "netimpair: --listen-address must be a loopback address\n");
                return k_nExitBadArguments;
            }
            bListenAddress = true;
        }
        else if (opt == "--target") bTarget = ParseTarget(val, &target);
        else if (opt == "--seed") nSeed = strtoul(val, nullptr, 10);
        else if (opt == "--duration") flDuration = v;
        else if (opt == "--outage") {
            Outage o{};
            if (sscanf(val, "%lf:%lf", &o.startMs, &o.lenMs) != 2) {
                Usage();
                return k_nExitBadArguments;
            }
            outages.push_back(o);
        } else {
            fprintf(stderr, "netimpair: unknown option %s\n", opt.c_str());
            Usage();
            return k_nExitBadArguments;
        }
    }
    if (!nListen || !bTarget) {
        Usage();
        return k_nExitBadArguments;
    }
    if ((ntohl(target.sin_addr.s_addr) >> 24) != 127 && !InOwnNamespace()) {
        fprintf(stderr, "netimpair: target must be a loopback address outside a test namespace\n");
        return k_nExitBadArguments;
    }

    int hClient = socket(AF_INET, SOCK_DGRAM, 0);
    int hServer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in bindAddr{};
    bindAddr.sin_family = AF_INET;
    bindAddr.sin_port = htons((unsigned short)nListen);
    bindAddr.sin_addr = listenAddress;
    if (InOwnNamespace() && !bListenAddress)
        bindAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(hClient, (sockaddr *)&bindAddr, sizeof(bindAddr)) != 0) {
        perror("netimpair: bind");
        return k_nExitFailed;
    }
    int nBuf = 1 << 21;
    setsockopt(hClient, SOL_SOCKET, SO_RCVBUF, &nBuf, sizeof(nBuf));
    setsockopt(hServer, SOL_SOCKET, SO_RCVBUF, &nBuf, sizeof(nBuf));
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    printf("netimpair: listening on port %d\n", nListen);
    fflush(stdout);

    std::mt19937_64 rng(nSeed);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue;
    Stats stats[2];
    double busyUntil[2] = {0, 0};
    sockaddr_in client{};
    bool bHaveClient = false;
    unsigned long nSeq = 0;
    const double t0 = NowMs();
    static const char *const s_Dir[2] = {"up", "down"};
    // Buffers of forwarded datagrams, reused for the next ones read.
    std::vector<std::vector<unsigned char>> vecFree;
    constexpr size_t k_nMaxFreeBuffers = 4096;

    auto Accept = [&](int d, const unsigned char *p, size_t n, double now) {
        Stats &st = stats[d];
        Impairment &im = imp[d];
        ++st.received;
        st.bytesReceived += n;
        double rel = now - t0;
        for (const Outage &o : outages)
            if (rel >= o.startMs && rel < o.startMs + o.lenMs) {
                ++st.outage;
                return;
            }
        if (uni(rng) < im.loss) {
            ++st.lost;
            return;
        }
        int nCopies = uni(rng) < im.dup ? 2 : 1;
        if (nCopies == 2)
            ++st.duplicated;
        for (int c = 0; c < nCopies; ++c) {
            Pending pk;
            if (!vecFree.empty()) {
                pk.bytes = std::move(vecFree.back());
                vecFree.pop_back();
            }
            pk.bytes.assign(p, p + n);
            if (n && uni(rng) < im.corrupt) {
                pk.bytes[(size_t)(uni(rng) * n) % n] ^= (unsigned char)(1 + (rng() % 255));
                ++st.corrupted;
            }
            double due = now + im.delayMs + im.jitterMs * uni(rng);
            if (uni(rng) < im.reorder) {
                due += im.reorderMs;
                ++st.reordered;
            }
            if (im.rateBytesPerSec > 0) {
                double start = due > busyUntil[d] ? due : busyUntil[d];
                busyUntil[d] = start + n * 1000.0 / im.rateBytesPerSec;
                due = busyUntil[d];
            }
            pk.due = due;
            pk.seq = nSeq++;
            pk.dir = d;
            queue.push(std::move(pk));
        }
    };

    // Reading and forwarding go in batches: one system call moves up to k_nBatch datagrams. The
    // datagrams are impaired one by one in arrival order, as read, so a seed gives the same run.
    constexpr int k_nBatch = 64;
    constexpr size_t k_cbMaxDatagram = 65536;
    static unsigned char s_bufRecv[k_nBatch][k_cbMaxDatagram];
    sockaddr_in fromRecv[k_nBatch];
    iovec iovRecv[k_nBatch];
    mmsghdr msgRecv[k_nBatch];
    std::vector<Pending> vecDue[2];
    std::vector<iovec> iovSend;
    std::vector<mmsghdr> msgSend;
    const int hSend[2] = {hServer, hClient};

    // Hands the due datagrams of one direction to the system, in order. A datagram the system
    // refuses is skipped (counted forwarded, as a lost send would be on a real path).
    auto Forward = [&](int d) {
        std::vector<Pending> &vec = vecDue[d];
        if (vec.empty())
            return;
        if (d == 0 || bHaveClient) {
            iovSend.resize(vec.size());
            msgSend.resize(vec.size());
            for (size_t i = 0; i < vec.size(); ++i) {
                iovSend[i] = iovec{vec[i].bytes.data(), vec[i].bytes.size()};
                msghdr &m = msgSend[i].msg_hdr;
                m = msghdr{};
                m.msg_name = d == 0 ? (void *)&target : (void *)&client;
                m.msg_namelen = sizeof(sockaddr_in);
                m.msg_iov = &iovSend[i];
                m.msg_iovlen = 1;
            }
            for (size_t i = 0; i < vec.size();) {
                const unsigned n = (unsigned)std::min<size_t>(vec.size() - i, k_nBatch);
                const int nSent = sendmmsg(hSend[d], &msgSend[i], n, 0);
                if (nSent < 0 && errno == EINTR)
                    continue;
                i += nSent > 0 ? (size_t)nSent : 1;
            }
        }
        stats[d].forwarded += vec.size();
        for (Pending &pk : vec)
            if (vecFree.size() < k_nMaxFreeBuffers)
                vecFree.push_back(std::move(pk.bytes));
        vec.clear();
    };

    // Forwards every datagram due by now.
    auto ForwardDue = [&](double now) {
        while (!queue.empty() && queue.top().due <= now) {
            // Only the bytes move out: pop() still orders by the due time and number left behind.
            Pending &pk = const_cast<Pending &>(queue.top());
            vecDue[pk.dir].push_back(std::move(pk));
            queue.pop();
        }
        Forward(0);
        Forward(1);
    };

    while (!g_bStop) {
        double now = NowMs();
        if (flDuration > 0 && now - t0 >= flDuration * 1000.0)
            break;
        ForwardDue(now);
        int nTimeout = 50;
        if (!queue.empty()) {
            double wait = queue.top().due - NowMs();
            nTimeout = wait <= 0 ? 0 : (int)wait + 1;
            if (nTimeout > 50)
                nTimeout = 50;
        }
        pollfd fds[2] = {{hClient, POLLIN, 0}, {hServer, POLLIN, 0}};
        if (poll(fds, 2, nTimeout) <= 0)
            continue;
        now = NowMs();
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            for (;;) {
                for (int j = 0; j < k_nBatch; ++j) {
                    iovRecv[j] = iovec{s_bufRecv[j], k_cbMaxDatagram};
                    msghdr &m = msgRecv[j].msg_hdr;
                    m = msghdr{};
                    m.msg_name = &fromRecv[j];
                    m.msg_namelen = sizeof(fromRecv[j]);
                    m.msg_iov = &iovRecv[j];
                    m.msg_iovlen = 1;
                }
                const int nRecv = recvmmsg(fds[i].fd, msgRecv, k_nBatch, MSG_DONTWAIT, nullptr);
                for (int j = 0; j < nRecv; ++j) {
                    if (i == 0 && !bHaveClient) {
                        client = fromRecv[j];
                        bHaveClient = true;
                    }
                    Accept(i, s_bufRecv[j], (size_t)msgRecv[j].msg_len, now);
                }
                if (nRecv < k_nBatch)
                    break;
                // A long burst goes on as it comes, not in one flood after the socket is empty.
                ForwardDue(now);
            }
        }
    }
    for (int d = 0; d < 2; ++d)
        printf("netimpair %s: received %lu forwarded %lu lost %lu outage %lu duplicated %lu corrupted %lu reordered %lu "
               "bytes %llu\n",
               s_Dir[d], stats[d].received, stats[d].forwarded, stats[d].lost, stats[d].outage, stats[d].duplicated,
               stats[d].corrupted, stats[d].reordered, stats[d].bytesReceived);
    fflush(stdout);
    close(hClient);
    close(hServer);
    return 0;
}
