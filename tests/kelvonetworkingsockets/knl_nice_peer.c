/* The far end of the own ICE client's checks: a libnice agent (RFC 5245 mode, controlled, one
 * UDP component) on the address given as the first argument. Lines on stdout:
 *   CRED <ufrag> <password>, CAND <address> <port> <priority> <foundation> (host candidates),
 *   GATHERED, then READY when the component is ready, DATA <bytes> for each datagram.
 * Lines on stdin: CRED <ufrag> <password>, CAND <address> <port> <priority> <foundation>, END
 * (the remote side is then set), SEND <text>. It ends on end of input. */
#include <agent.h>
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static NiceAgent *s_pAgent;
static guint s_nStream;
static GMainLoop *s_pLoop;
static GSList *s_pRemote;
static char s_szUfrag[256], s_szPassword[256];

static void OnGatheringDone(NiceAgent *pAgent, guint nStream, gpointer pData)
{
    (void)pData;
    gchar *pszUfrag = NULL, *pszPassword = NULL;
    nice_agent_get_local_credentials(pAgent, nStream, &pszUfrag, &pszPassword);
    printf("CRED %s %s\n", pszUfrag, pszPassword);
    g_free(pszUfrag);
    g_free(pszPassword);
    GSList *pCands = nice_agent_get_local_candidates(pAgent, nStream, 1);
    for (GSList *p = pCands; p; p = p->next) {
        NiceCandidate *c = p->data;
        gchar szAddr[NICE_ADDRESS_STRING_LEN];
        nice_address_to_string(&c->addr, szAddr);
        if (c->type == NICE_CANDIDATE_TYPE_HOST)
            printf("CAND %s %u %u %s\n", szAddr, nice_address_get_port(&c->addr), c->priority, c->foundation);
    }
    g_slist_free_full(pCands, (GDestroyNotify)nice_candidate_free);
    printf("GATHERED\n");
    fflush(stdout);
}

static void OnStateChanged(NiceAgent *pAgent, guint nStream, guint nComponent, guint nState, gpointer pData)
{
    (void)pAgent, (void)nStream, (void)nComponent, (void)pData;
    if (nState == NICE_COMPONENT_STATE_READY) {
        printf("READY\n");
        fflush(stdout);
    }
}

static void OnReceive(NiceAgent *pAgent, guint nStream, guint nComponent, guint cb, gchar *pBuf, gpointer pData)
{
    (void)pAgent, (void)nStream, (void)nComponent, (void)pData;
    printf("DATA %.*s\n", (int)cb, pBuf);
    fflush(stdout);
}

static gboolean OnStdin(GIOChannel *pChannel, GIOCondition cond, gpointer pData)
{
    (void)cond, (void)pData;
    gchar *pszLine = NULL;
    if (g_io_channel_read_line(pChannel, &pszLine, NULL, NULL, NULL) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(s_pLoop);
        return FALSE;
    }
    char szAddr[128], szFoundation[64];
    unsigned nPort, nPriority;
    if (sscanf(pszLine, "CRED %255s %255s", s_szUfrag, s_szPassword) == 2) {
    } else if (sscanf(pszLine, "CAND %127s %u %u %63s", szAddr, &nPort, &nPriority, szFoundation) == 4) {
        NiceCandidate *c = nice_candidate_new(NICE_CANDIDATE_TYPE_HOST);
        c->stream_id = s_nStream;
        c->component_id = 1;
        c->transport = NICE_CANDIDATE_TRANSPORT_UDP;
        c->priority = nPriority;
        g_strlcpy(c->foundation, szFoundation, sizeof(c->foundation));
        nice_address_set_from_string(&c->addr, szAddr);
        nice_address_set_port(&c->addr, nPort);
        s_pRemote = g_slist_append(s_pRemote, c);
    } else if (strncmp(pszLine, "END", 3) == 0) {
        nice_agent_set_remote_credentials(s_pAgent, s_nStream, s_szUfrag, s_szPassword);
        nice_agent_set_remote_candidates(s_pAgent, s_nStream, 1, s_pRemote);
    } else if (strncmp(pszLine, "SEND ", 5) == 0) {
        size_t cch = strcspn(pszLine + 5, "\r\n");
        nice_agent_send(s_pAgent, s_nStream, 1, (guint)cch, pszLine + 5);
    }
    g_free(pszLine);
    return TRUE;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    s_pLoop = g_main_loop_new(NULL, FALSE);
    s_pAgent = nice_agent_new(g_main_loop_get_context(s_pLoop), NICE_COMPATIBILITY_RFC5245);
    g_object_set(s_pAgent, "controlling-mode", FALSE, "upnp", FALSE, "ice-tcp", FALSE, NULL);
    NiceAddress local;
    nice_address_init(&local);
    nice_address_set_from_string(&local, argv[1]);
    nice_agent_add_local_address(s_pAgent, &local);
    g_signal_connect(s_pAgent, "candidate-gathering-done", G_CALLBACK(OnGatheringDone), NULL);
    g_signal_connect(s_pAgent, "component-state-changed", G_CALLBACK(OnStateChanged), NULL);
    s_nStream = nice_agent_add_stream(s_pAgent, 1);
    nice_agent_attach_recv(s_pAgent, s_nStream, 1, g_main_loop_get_context(s_pLoop), OnReceive, NULL);
    nice_agent_gather_candidates(s_pAgent, s_nStream);
    GIOChannel *pStdin = g_io_channel_unix_new(0);
    g_io_add_watch(pStdin, G_IO_IN | G_IO_HUP, OnStdin, NULL);
    g_main_loop_run(s_pLoop);
    g_io_channel_unref(pStdin);
    g_slist_free_full(s_pRemote, (GDestroyNotify)nice_candidate_free);
    g_object_unref(s_pAgent);
    g_main_loop_unref(s_pLoop);
    return 0;
}
