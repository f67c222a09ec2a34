// Helpers of the remote-client session tests: an ordered capture of log lines and a delegate that
// records every event as a line of text.
#pragma once

#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "streaming/client/servers/remoteclientsessioninterface.h"

class CSessionLogCapture
{
public:
	CSessionLogCapture()
	{
		std::lock_guard<std::mutex> lock(Mutex());
		Lines().clear();
		SDL_LogGetOutputFunction(&m_pfnOld, &m_pOldData);
		SDL_LogSetOutputFunction(&CSessionLogCapture::Hook, nullptr);
	}
	~CSessionLogCapture() { SDL_LogSetOutputFunction(m_pfnOld, m_pOldData); }
	CSessionLogCapture(const CSessionLogCapture &) = delete;
	CSessionLogCapture &operator=(const CSessionLogCapture &) = delete;

	// Lines that contain strText, in the order they were logged.
	std::vector<std::string> Matching(const std::string &strText) const
	{
		std::lock_guard<std::mutex> lock(Mutex());
		std::vector<std::string> vec;
		for (const std::string &s : Lines())
			if (s.find(strText) != std::string::npos)
				vec.push_back(s);
		return vec;
	}
	int Count(const std::string &strText) const { return (int)Matching(strText).size(); }
	std::vector<std::string> All() const
	{
		std::lock_guard<std::mutex> lock(Mutex());
		return Lines();
	}
	void Clear()
	{
		std::lock_guard<std::mutex> lock(Mutex());
		Lines().clear();
	}

private:
	static void Hook(void *, int, SDL_LogPriority, const char *pszText)
	{
		std::string s(pszText ? pszText : "");
		while (!s.empty() && s.back() == '\n')
			s.pop_back();
		std::lock_guard<std::mutex> lock(Mutex());
		Lines().push_back(s);
	}
	static std::mutex &Mutex()
	{
		static std::mutex s_mutex;
		return s_mutex;
	}
	static std::vector<std::string> &Lines()
	{
		static std::vector<std::string> s_vec;
		return s_vec;
	}
	SDL_LogOutputFunction m_pfnOld = nullptr;
	void *m_pOldData = nullptr;
};

class CRecordingSessionDelegate : public IRemoteClientSessionDelegate
{
public:
	void OnRemoteClientSessionConnected() override { m_vecEvents.push_back("connected"); }
	void OnRemoteClientSessionDisconnected() override { m_vecEvents.push_back("disconnected"); }
	void OnPairingPIN(uint32 unPIN) override { m_vecEvents.push_back("pin " + std::to_string(unPIN)); }
	void OnPairingFailed() override { m_vecEvents.push_back("pairing failed"); }
	void OnRemotePacket(const void *pData, uint32 cubData) override
	{
		m_vecEvents.push_back("packet " + std::string((const char *)pData, cubData));
	}
	void OnRemoteClientOffline(uint64 ulRemoteClientID) override
	{
		m_vecEvents.push_back("offline " + std::to_string(ulRemoteClientID));
	}

	std::vector<std::string> m_vecEvents;
};
